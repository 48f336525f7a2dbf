#include "app/schedule_tick.h"

#include <cstdio>

#include "app/captions.h"
#include "app/desktop.h"
#include "app/quiet_backup.h"
#include "app/timer_ids.h"
#include "backup/archiver.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "platform/clock.h"

namespace {

struct TickTime {
  int hour;
  int minute;
  int weekday;  // 0 Sunday to 6 Saturday
};

// All three values come from one reading of the clock. Hour and minute are cut from the time's
// text at positions 12-13 and 15-16; the weekday is the broken-down field.
TickTime ReadTickTime() {
  std::tm now = platform::CurrentClock().LocalNow();
  char text[TIME_TEXT_CAPACITY];
  FormatTimeText(now, text);
  char field[3];
  TickTime time;
  CopyField(text, 12, 2, field);
  time.hour = ParseDecimal(field);
  CopyField(text, 15, 2, field);
  time.minute = ParseDecimal(field);
  time.weekday = now.tm_wday;
  return time;
}

bool IsAtStartTime(const JobSlot& job, const TickTime& now) {
  return ParseDecimal(job.Hour) == now.hour && ParseDecimal(job.Minute) == now.minute;
}

// Daily and weekday jobs become due again late in every hour from 6 on. Never within the job's
// own start minute: there the checks after the first would start it again.
void RearmSlot(JobSlot& job, const TickTime& now) {
  if (job.Done == 1 && job.Every < 2 && now.hour > 5 && now.minute > 55 && !IsAtStartTime(job, now))
    job.Done = 0;
}

bool IsDue(const JobSlot& job, const TickTime& now) {
  if (!IsAtStartTime(job, now))
    return false;
  if (job.Every > 0)
    return true;
  return now.weekday >= 0 && now.weekday < DAY_COUNT && job.Days[now.weekday] == 1;
}

void StartDueSlot(int slot) {
  JobSlot& job = JobTable[slot];
  if (ArchiverBusy() != 0) {
    // Looked at afresh by the next check, while the start minute lasts.
    SetJobCaption(job.Title, kWaitingSuffix);
    return;
  }
  SetJobCaption(job.Title, kRunningSuffix);
  job.Done = 1;
  RunQuietBackup(slot);
}

void ShutDownAfterOnceJobs() {
  Desktop& desktop = CurrentDesktop();
  desktop.KillTimer(kScheduleTimer);
  desktop.EndSession(kEndShutdown);
  desktop.PostQuit(0);
}

}  // namespace

void FormatTimeText(const std::tm& time, char (&text)[TIME_TEXT_CAPACITY]) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* weekday = time.tm_wday >= 0 && time.tm_wday < 7 ? kWeekdays[time.tm_wday] : "???";
  const char* month = time.tm_mon >= 0 && time.tm_mon < 12 ? kMonths[time.tm_mon] : "???";
  // Room for any field values; a clock that gives impossible ones gets a cut text, never more.
  char full[80];
  std::snprintf(full, sizeof full, "%.3s %.3s%3d %.2d:%.2d:%.2d %ld\n", weekday, month,
                time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, 1900L + time.tm_year);
  CopyText(text, full);
}

void ScheduleTick() {
  int due[SLOT_COUNT] = {};
  if (TickPaused == 1)
    return;
  TickTime now = ReadTickTime();
  SetMainCaption(kSchedulingCaption);

  int active_count = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    JobSlot& job = JobTable[slot];
    RearmSlot(job, now);
    if (IsSlotHeld(slot) || !IsSlotComplete(slot))
      continue;
    ++active_count;
    if (IsDue(job, now))
      due[slot] = 1;
  }

  int once_done_count = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    if (due[slot] == 1 && JobTable[slot].Done == 0 && IsSlotComplete(slot))
      StartDueSlot(slot);
    if (JobTable[slot].Every == 2)
      once_done_count += JobTable[slot].Done;
  }

  if (active_count == once_done_count && ShutdownAfterOnce == 1 && ArchiverBusy() == 0)
    ShutDownAfterOnceJobs();
}
