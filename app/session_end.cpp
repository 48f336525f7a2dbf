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
// Why the session end is refused while the dialog's edits cannot be written, for the list of
// programs that hold it, and what the user reads about them.
constexpr const char* kUnsavedReason =
    "Kelvaneの設定を保存できないため、変更が失われないように終了を止めています";
constexpr const char* kUnsavedOutcome =
    "変更は消えずに残っています。変更が失われないように、Windowsの終了（シャットダウンまたは"
    "ログオフ）を止めました。\n書き込めるようにしてから、もう一度終了してください。";
constexpr const char* kUnsavedPassOutcome =
    "変更は消えずに残っています。変更が失われないように、終了時のバックアップの後のWindowsの"
    "終了を取りやめました。\n書き込めるようにしてから、もう一度終了してください。";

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
  StartQuietBackup(slot, [slot] { JobTable[slot].WinEnd = 0; });
}

// The edits of the open dialog would end with the session: it is refused, for a log-off and a
// shutdown alike, and the user told why. The next query writes again.
int32_t RefuseForUnsavedEdits() {
  EndHeldForSettings = 1;
  CurrentDesktop().HoldShutdown(kUnsavedReason);
  TellSettingsWriteFailed(MainWindow, kUnsavedOutcome, platform::kButtonsOk);
  return 0;
}

// Puts back what holds the session once the edits are written: the pass's own reason while the
// marked jobs still wait for it, else nothing.
void EndSettingsHold() {
  if (EndHeldForSettings != 1)
    return;
  EndHeldForSettings = 0;
  if (EndSessionPending == 1 && EndPassFinished != 1)
    CurrentDesktop().HoldShutdown(kHoldReason);
  else
    CurrentDesktop().ReleaseShutdown();
}

}  // namespace

int32_t QueryEndSession(uint64_t end_flags) {
  // With the dialog open, its edits go to the settings file before anything else: a session
  // that ends now, as a log-off or a shutdown, would take them with it.
  if (DialogOpen == 1 && !WriteSettings())
    return RefuseForUnsavedEdits();
  EndSettingsHold();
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
  bool written = DialogOpen != 1 || WriteSettings();
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    if (JobTable[slot].WinEnd == 1 && IsSlotComplete(slot) && !ShowsRefusedText(slot))
      RunMarkedSlot(slot);
  }
  EndPassFinished = 1;
  desktop.ReleaseShutdown();
  // The dialog's edits could not be written: ending now would lose them, so the program stays, with
  // the dialog open, and the user ends the session again once the file can be written.
  if (!written) {
    TellSettingsWriteFailed(MainWindow, kUnsavedPassOutcome, platform::kButtonsOk);
    return;
  }
  if (ArchiverBusy() == 0) {
    desktop.KillTimer(kScheduleTimer);
    desktop.EndSession(kEndShutdown);
  }
  desktop.PostQuit(0);
}
