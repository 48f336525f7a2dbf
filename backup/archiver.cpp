#include "backup/archiver.h"

#include "platform/seam.h"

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

Archiver& Unbound() {
  return unbound;
}

constinit platform::Seam<Archiver> archiver_seam(Unbound);

}  // namespace

Archiver& CurrentArchiver() {
  return archiver_seam.Current();
}

Archiver* UseArchiver(Archiver* archiver) {
  return archiver_seam.Use(archiver);
}

int32_t ArchiverCommand(WindowHandle owner, const char* command_line, char* output,
                        uint32_t output_size) {
  Archiver& archiver = CurrentArchiver();
  // Output is emptied here too, so a caller can read it as a string although no command ran.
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
