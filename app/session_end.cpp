#include "app/session_end.h"

#include "app/captions.h"
#include "app/desktop.h"
#include "app/quiet_backup.h"
#include "app/timer_ids.h"
#include "backup/archiver.h"
#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "platform/user.h"

namespace {

constexpr const char* kBackupQuestion = "バックアップしますか？";
constexpr const char* kHoldReason = "Kelvaneが終了時のバックアップを実行します";
constexpr const char* kTimerError = "timer case ERROR(2)";

int MarkedSlotSum() {
  int sum = 0;
  for (const JobSlot& job : JobTable)
    sum += job.WinEnd;
  return sum;
}

// The open dialog shows this slot with a text the slot could not take: what would run is not
// what the user sees, so it waits as a busy archiver makes it wait.
bool ShowsRefusedText(int slot) {
  return DialogOpen == 1 && ShownTextRefused == 1 && slot == CurrentSlot;
}

void RunMarkedSlot(int slot) {
  JobSlot& job = JobTable[slot];
  if (ArchiverBusy() != 0) {
    SetJobCaption(job.Title, kWaitingSuffix);
    return;
  }
  SetJobCaption(job.Title, kRunningSuffix);
  job.WinEnd = 0;
  RunQuietBackup(slot);
}

}  // namespace

int32_t QueryEndSession(uint64_t end_flags) {
  // With the dialog open, its edits go to the settings file before anything else: a session
  // that ends now, as a log-off or a shutdown, would take them with it.
  if (DialogOpen == 1)
    WriteSettings();
  if (end_flags != 0)
    return 1;  // a log-off: never asked, never delayed
  // Asked once. Until the pass has run the session stays held without a second question; after
  // it, the shutdown is the program's own request and may go on.
  if (EndSessionPending == 1)
    return EndPassFinished;
  if (MarkedSlotSum() == 0)
    return 1;
  if (platform::CurrentUser().ShowMessage(MainWindow, kBackupQuestion, kMessageCaption,
                                          platform::kButtonsYesNo) != platform::kAnswerYes)
    return 1;
  EndSessionPending = 1;
  Desktop& desktop = CurrentDesktop();
  desktop.HoldShutdown(kHoldReason);
  if (!desktop.SetTimer(kSessionEndTimer, kSessionEndPeriod))
    platform::CurrentUser().ShowMessage(MainWindow, kTimerError, kMessageCaption,
                                        platform::kButtonsOk);
  return 0;
}

void SessionEndPass() {
  Desktop& desktop = CurrentDesktop();
  // One pass only: a timer message dispatched while a backup runs must not start a nested pass
  // that would end the loop under this one.
  desktop.KillTimer(kSessionEndTimer);
  // Edits made since the question are written too, before any WinEnd is cleared in memory.
  if (DialogOpen == 1)
    WriteSettings();
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    if (JobTable[slot].WinEnd == 1 && IsSlotComplete(slot) && !ShowsRefusedText(slot))
      RunMarkedSlot(slot);
  }
  EndPassFinished = 1;
  desktop.ReleaseShutdown();
  if (ArchiverBusy() == 0) {
    desktop.KillTimer(kScheduleTimer);
    desktop.EndSession(kEndShutdown);
  }
  desktop.PostQuit(0);
}
