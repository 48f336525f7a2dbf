/*
 * Defines the scheduler's global state and the reset that returns it to its start values. Those
 * values stand twice, in the definitions and in ResetRunState, so a change to one needs the same
 * change in the other. The reset empties a fixed text by its first byte, so older bytes remain
 * behind the NUL.
 */
#include "jobs/run_state.h"

int32_t CurrentSlot = 0;
int32_t ShutdownAfterOnce = 0;
int32_t DialogOpen = 0;
int32_t TickPaused = 0;
int32_t ScheduleStarted = 0;
int32_t EndSessionPending = 0;
int32_t ShownTextRefused = 0;
char StartFolder[TEXT_CAPACITY] = "";
char SettingsPath[TEXT_CAPACITY] = "";
WindowHandle MainWindow = nullptr;
ModuleHandle Instance = nullptr;
int64_t LastCheckTime = kNoTime;
int64_t LastCheckAwake = 0;
int32_t ResumedSinceCheck = 0;
// An entry left out would be 0, which is a real start time, 1970-01-01 00:00, and not kNoTime.
int64_t StartedFor[SLOT_COUNT] = {kNoTime, kNoTime, kNoTime, kNoTime, kNoTime,
                                  kNoTime, kNoTime, kNoTime, kNoTime};
int32_t StartedEvery[SLOT_COUNT] = {};
int64_t WaitingFor[SLOT_COUNT] = {kNoTime, kNoTime, kNoTime, kNoTime, kNoTime,
                                  kNoTime, kNoTime, kNoTime, kNoTime};
int32_t LockedCount = 0;
char LockedList[kLockedLimit + 1][TEXT_CAPACITY];
int32_t ResultCode = 0;
bool ResultStored = true;
char ArchiverUnbound[TEXT_CAPACITY] = "";
int32_t EndPassFinished = 0;
int32_t EndHeldForSettings = 0;
UnstoredReport UnstoredReports[SLOT_COUNT];
Refusal EditRefusals[kEditFieldCount] = {};
UnreadableSettingsFile UnreadableSettings;

void ResetRunState() {
  CurrentSlot = 0;
  ShutdownAfterOnce = 0;
  DialogOpen = 0;
  TickPaused = 0;
  ScheduleStarted = 0;
  EndSessionPending = 0;
  ShownTextRefused = 0;
  StartFolder[0] = 0;
  SettingsPath[0] = 0;
  MainWindow = nullptr;
  LastCheckTime = kNoTime;
  LastCheckAwake = 0;
  ResumedSinceCheck = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    StartedFor[slot] = kNoTime;
    StartedEvery[slot] = 0;
    WaitingFor[slot] = kNoTime;
  }
  LockedCount = 0;
  for (char* entry : LockedList)
    entry[0] = 0;
  ResultCode = 0;
  ResultStored = true;
  ArchiverUnbound[0] = 0;
  EndPassFinished = 0;
  EndHeldForSettings = 0;
  // Only the flag is cleared: text, title and store keep their old bytes, which count for nothing
  // while held is false.
  for (UnstoredReport& unstored : UnstoredReports)
    unstored.held = false;
  for (Refusal& refusal : EditRefusals)
    refusal = Refusal::kNone;
  // Assigning a fresh object clears both flags and empties the contents.
  UnreadableSettings = UnreadableSettingsFile();
}
