#include "app/main_window.h"

#include "app/captions.h"
#include "app/desktop.h"
#include "app/schedule_tick.h"
#include "app/session_end.h"
#include "app/timer_ids.h"
#include "backup/archiver.h"
#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "platform/user.h"

namespace {

constexpr const char* kAlreadyRunning = "ケルヴェインは既に起動してます";

void ShowTimerError(WindowHandle owner, const char* text) {
  platform::CurrentUser().ShowMessage(owner, text, kMessageCaption, platform::kButtonsOk);
}

// The first timer message, whatever its id: only timer 200 exists then.
void StartSchedule() {
  Desktop& desktop = CurrentDesktop();
  desktop.KillTimer(kStartupTimer);
  ScheduleTick();
  if (!desktop.SetTimer(kScheduleTimer, kSchedulePeriod))
    ShowTimerError(MainWindow, "timer case ERROR(1)");
  ScheduleStarted = 1;
}

}  // namespace

int RunProgram() {
  InitSettingsPath();
  ReadSettings(SettingsPath);
  Desktop& desktop = CurrentDesktop();
  if (!desktop.ClaimInstance()) {
    platform::CurrentUser().ShowMessage(nullptr, kAlreadyRunning, kMessageCaption,
                                        platform::kButtonsOk);
    return 0;
  }
  TellKeptSettings();
  desktop.BindArchiver();
  desktop.ShowSplash();
  if (!desktop.RegisterMainClass())
    return 0;
  if (!desktop.CreateMainWindow())
    return 0;
  if (!desktop.SetTimer(kStartupTimer, kStartupPeriod))
    ShowTimerError(nullptr, "timer case ERROR(0)");
  int exit_code = desktop.RunMessageLoop();
  FinishProgram();
  return exit_code;
}

void FinishProgram() {
  Desktop& desktop = CurrentDesktop();
  desktop.KillTimer(kScheduleTimer);
  if (EndSessionPending == 1) {
    desktop.KillTimer(kSessionEndTimer);
    desktop.EndSession(kEndLogoff);
  }
}

void OnMainTimer(uint32_t id) {
  if (ScheduleStarted == 0) {
    StartSchedule();
    return;
  }
  if (id == kScheduleTimer)
    ScheduleTick();
  if (id == kSessionEndTimer && EndSessionPending == 1)
    SessionEndPass();
}

void OnQueryOpen() {
  // A backup in progress keeps the table as it is until it returns.
  if (DialogOpen != 0 || ArchiverBusy() != 0)
    return;
  Desktop& desktop = CurrentDesktop();
  desktop.FlashMainWindow(false);
  // Holds the schedule check for the dialog from before it shows; its OK hands the check back.
  TickPaused = 1;
  // A dialog that could not be shown cannot hand the schedule back; do it here.
  if (!desktop.OpenSettingsDialog())
    TickPaused = 0;
}

void OnMainDestroy() {
  CurrentDesktop().PostQuit(0);
}

void OnPowerBroadcast(uint32_t event) {
  if (event == kPowerResumeCritical || event == kPowerResumeSuspend ||
      event == kPowerResumeAutomatic)
    NoteResume();
}
