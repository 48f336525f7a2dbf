#include "app/quiet_backup.h"

#include "app/desktop.h"
#include "backup/backup_run.h"
#include "jobs/job_table.h"

void RunQuietBackup(int slot) {
  // A held slot's run returns at once and has no outcome.
  bool held = IsSlotHeld(slot);
  RunBackup(MainWindow, slot, 1);
  if (!held && ResultCode != kResultDone && ResultCode != kResultDoneWithLocked)
    CurrentDesktop().FlashMainWindow(true);
}
