#include "app/quiet_backup.h"

#include "app/desktop.h"
#include "backup/archiver.h"
#include "backup/backup_run.h"
#include "jobs/job_table.h"

namespace {

// Stands before the archiver in use for the length of one run and notes what its commands gave.
// A run's outcome follows from that: every outcome that makes no archiver call is a failure
// (source folder missing, too many locked files, no pattern, no archiver), and a run that made
// calls is done, with or without locked files, exactly when its last call returned 0.
class OutcomeWatch final : public Archiver {
 public:
  OutcomeWatch() : watched_(UseArchiver(this)) {}
  ~OutcomeWatch() override { UseArchiver(watched_); }
  OutcomeWatch(const OutcomeWatch&) = delete;
  OutcomeWatch& operator=(const OutcomeWatch&) = delete;

  bool IsBound() override { return watched_->IsBound(); }
  int32_t Command(WindowHandle owner, const char* command_line, char* output,
                  uint32_t output_size) override {
    ++calls_;
    last_result_ = watched_->Command(owner, command_line, output, output_size);
    return last_result_;
  }
  int32_t Busy() override { return watched_->Busy(); }

  bool RunFailed() const { return calls_ == 0 || last_result_ != 0; }

 private:
  Archiver* watched_;
  int calls_ = 0;
  int32_t last_result_ = 0;
};

}  // namespace

void RunQuietBackup(int slot) {
  // A held slot's run returns at once and has no outcome.
  if (IsSlotHeld(slot)) {
    RunBackup(MainWindow, slot, 1);
    return;
  }
  bool failed = false;
  {
    OutcomeWatch watch;
    RunBackup(MainWindow, slot, 1);
    failed = watch.RunFailed();
  }
  if (failed)
    CurrentDesktop().FlashMainWindow(true);
}
