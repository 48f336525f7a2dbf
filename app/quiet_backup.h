#pragma once
// The backups that the scheduler starts by itself, at a due time or at the end of the session.

#include "app/captions.h"
#include "backup/archiver.h"
#include "jobs/job_table.h"

// RunBackup with MainWindow as owner and quiet 1. A quiet run shows no report, so a run that
// fails (any outcome but done, or done with locked files left out), and one whose report could
// not be stored, flashes MainWindow's taskbar button until the user opens the settings dialog.
void RunQuietBackup(int slot);

// How both schedulers start a slot. With the archiver busy only the waiting caption is shown and
// false returned: nothing ran. Else the running caption, then mark (what the caller records so
// that the slot starts once, done before the backup, which lets messages through), then
// RunQuietBackup; true.
template <typename Mark>
bool StartQuietBackup(int slot, Mark mark) {
  const char* title = JobTable[slot].Title;
  if (ArchiverBusy() != 0) {
    SetJobCaption(title, kWaitingSuffix);
    return false;
  }
  SetJobCaption(title, kRunningSuffix);
  mark();
  RunQuietBackup(slot);
  return true;
}
