#include "app/quiet_backup.h"

#include "app/desktop.h"
#include "backup/backup_run.h"
#include "jobs/job_table.h"

void RunQuietBackup(int slot) {
  // A held slot's run returns at once and has no outcome.
  bool held = IsSlotHeld(slot);
  RunBackup(MainWindow, slot, 1);
  // A report that could not be stored is seen only from memory: the user is called to it too.
  if (!held &&
      ((ResultCode != kResultDone && ResultCode != kResultDoneWithLocked) || !ResultStored))
    CurrentDesktop().FlashMainWindow(true);
}
