#include "app/quiet_backup.h"

#include "app/desktop.h"
#include "jobs/job_table.h"

#include "backup/backup_run.h"

namespace {

// The outcome of the run that has just returned.
// TODO(backup): read the run's ResultCode once backup/backup_run.h exposes it.
int32_t LastResultCode() {
  return 0;
}

}  // namespace

bool IsFailedOutcome(int result_code) {
  return result_code != 0 && result_code != 3;
}

void RunQuietBackup(int slot) {
  // A held slot's run returns at once and leaves no outcome of its own.
  bool held = IsSlotHeld(slot);
  RunBackup(MainWindow, slot, 1);
  if (!held && IsFailedOutcome(LastResultCode()))
    CurrentDesktop().FlashMainWindow(true);
}
