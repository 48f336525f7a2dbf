#include "backup/archiver.h"

namespace {

class UnboundArchiver final : public Archiver {
 public:
  bool IsBound() override { return false; }
  int32_t Command(WindowHandle, const char*, char* output, uint32_t output_size) override {
    if (output != nullptr && output_size > 0)
      output[0] = 0;
    return kArchiverNotBound;
  }
  int32_t Busy() override { return 0; }
};

UnboundArchiver unbound;
Archiver* current = &unbound;

}  // namespace

Archiver& CurrentArchiver() {
  return *current;
}

Archiver* UseArchiver(Archiver* archiver) {
  Archiver* previous = current;
  current = archiver != nullptr ? archiver : &unbound;
  return previous;
}

int32_t ArchiverCommand(WindowHandle owner, const char* command_line, char* output,
                        uint32_t output_size) {
  Archiver& archiver = CurrentArchiver();
  if (!archiver.IsBound()) {
    if (output != nullptr && output_size > 0)
      output[0] = 0;
    return kArchiverNotBound;
  }
  return archiver.Command(owner, command_line, output, output_size);
}

int32_t ArchiverBusy() {
  Archiver& archiver = CurrentArchiver();
  return archiver.IsBound() ? archiver.Busy() : 0;
}
