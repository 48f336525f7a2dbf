#include "jobs/job_table.h"

#include "jobs/settings_file.h"

namespace {

constexpr JobSlot kStartSlot = {
    .Title = "",
    .Comment = "",
    .Backup = "",
    .Store = "",
    .WildName = "*.*",
    .Hour = "00",
    .Minute = "00",
    .Stop = 0,
    .Update = 1,
    .WinEnd = 0,
    .Every = kEveryOnce,
    .Days = {0, 0, 0, 0, 0, 0, 0},
    .Done = 0,
};

bool IsSlotIndex(int slot) {
  return slot >= 0 && slot < SLOT_COUNT;
}

}  // namespace

JobSlot JobTable[SLOT_COUNT] = {kStartSlot, kStartSlot, kStartSlot, kStartSlot, kStartSlot,
                                kStartSlot, kStartSlot, kStartSlot, kStartSlot};
static_assert(SLOT_COUNT == 9, "the initialiser above lists every slot");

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
int64_t StartedFor[SLOT_COUNT] = {kNoTime, kNoTime, kNoTime, kNoTime, kNoTime,
                                  kNoTime, kNoTime, kNoTime, kNoTime};
int32_t StartedEvery[SLOT_COUNT] = {};
int64_t WaitingFor[SLOT_COUNT] = {kNoTime, kNoTime, kNoTime, kNoTime, kNoTime,
                                  kNoTime, kNoTime, kNoTime, kNoTime};

bool IsSlotComplete(int slot) {
  if (!IsSlotIndex(slot))
    return false;
  const JobSlot& job = JobTable[slot];
  return job.Title[0] != 0 && job.Backup[0] != 0 && job.Store[0] != 0;
}

bool IsSlotHeld(int slot) {
  return IsSlotIndex(slot) && JobTable[slot].Stop > 0;
}

bool IsSlotActive(int slot) {
  return IsSlotComplete(slot) && !IsSlotHeld(slot);
}

void ResetJobTable() {
  for (JobSlot& job : JobTable)
    job = kStartSlot;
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
  ForgetUnreadableSettings();
}
