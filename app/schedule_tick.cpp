#include "app/schedule_tick.h"

#include <cstdint>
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

constexpr int64_t kMinutesPerDay = 24 * 60;
// How far the local clock may run apart from the computer's running time between two checks
// before the gap counts as a sleep or a clock change rather than time the program spent.
constexpr int64_t kClockSlack = 60;

struct TickTime {
  int hour;
  int minute;
  int weekday;    // 0 Sunday to 6 Saturday
  int64_t day;    // the calendar day, counted from 1970-01-01
  int64_t local;  // the local clock's seconds from 1970-01-01 00:00
  int64_t awake;  // the computer's running seconds
};

// Days from 1970-01-01 to a proleptic Gregorian date (month 1 to 12).
int64_t DayNumber(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t year_of_era = year - era * 400;
  int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// All values come from one reading of the clock. Hour and minute are cut from the time's text at
// positions 12-13 and 15-16; the weekday and the date are the broken-down fields.
TickTime ReadTickTime() {
  platform::Clock& clock = platform::CurrentClock();
  std::tm now = clock.LocalNow();
  char text[TIME_TEXT_CAPACITY];
  FormatTimeText(now, text);
  char field[3];
  TickTime time;
  CopyField(text, 12, 2, field);
  time.hour = ParseDecimal(field);
  CopyField(text, 15, 2, field);
  time.minute = ParseDecimal(field);
  time.weekday = now.tm_wday;
  time.day = DayNumber(1900L + now.tm_year, now.tm_mon + 1, now.tm_mday);
  time.local = time.day * 86400 + now.tm_hour * 3600L + now.tm_min * 60L + now.tm_sec;
  time.awake = clock.AwakeSeconds();
  return time;
}

bool IsAtStartTime(const JobSlot& job, const TickTime& now) {
  return ParseDecimal(job.Hour) == now.hour && ParseDecimal(job.Minute) == now.minute;
}

// Today's start time of a job in local minutes, or kNoTime when the job has none today: its mode
// and days leave today out, or its hour or minute is one no clock shows.
int64_t StartToday(const JobSlot& job, const TickTime& now) {
  int32_t hour = ParseDecimal(job.Hour);
  int32_t minute = ParseDecimal(job.Minute);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return kNoTime;
  bool today = job.Every > kEveryMarkedDays ||
               (now.weekday >= 0 && now.weekday < DAY_COUNT && job.Days[now.weekday] == 1);
  return today ? now.day * kMinutesPerDay + hour * 60 + minute : kNoTime;
}

// Daily and weekday jobs become due again late in every hour from 6 on, and on any later day
// than the one they last started on (a sleep or a clock change may skip the late minutes).
// Never within the job's own start minute: there the checks after the first would start it
// again.
void RearmSlot(int slot, const TickTime& now) {
  JobSlot& job = JobTable[slot];
  if (job.Done != 1 || job.Every >= kEveryOnce)
    return;
  bool late_in_hour = now.hour > 5 && now.minute > 55 && !IsAtStartTime(job, now);
  bool new_day = StartedFor[slot] != kNoTime && StartedFor[slot] / kMinutesPerDay != now.day;
  if (late_in_hour || new_day)
    job.Done = 0;
}

// Whether the time since the previous check passed with the computer running and the clock
// left alone: the program itself held the checks back (a backup, the busy archiver, the
// dialog). A resume from sleep, or the local clock running apart from the running time, says
// the gap came from outside.
bool IsOwnGap(const TickTime& now) {
  if (LastCheckTime == kNoTime || ResumedSinceCheck != 0)
    return false;
  int64_t apart = (now.local - LastCheckTime) - (now.awake - LastCheckAwake);
  return apart >= -kClockSlack && apart <= kClockSlack;
}

// The start time a slot is due for at this check, or kNoTime. Due are: today's start time in the
// current minute; one that waits since the archiver was busy; and one later than the previous
// check and not later than now. The two late cases are left to daily and weekday jobs after a
// gap from outside: a once-job then forgets what it waited for and waits for its next start
// time, so that a computer just woken is never shut down by a late once-job.
int64_t DueStart(int slot, const TickTime& now, bool own_gap) {
  const JobSlot& job = JobTable[slot];
  bool late_allowed = LastCheckTime != kNoTime && (job.Every < kEveryOnce || own_gap);
  if (!late_allowed)
    WaitingFor[slot] = kNoTime;
  int64_t start = StartToday(job, now);
  if (start == kNoTime)
    return kNoTime;
  if (IsAtStartTime(job, now))
    return start;
  if (!late_allowed)
    return kNoTime;
  if (WaitingFor[slot] == start)
    return start;
  int64_t at = start * 60;
  return at > LastCheckTime && at <= now.local ? start : kNoTime;
}

// Once per start time: Done, which the dialog clears when it shows a slot, and the start time
// and mode the slot last started for, which only a changed start time or mode makes different.
bool MayStart(int slot, int64_t start) {
  const JobSlot& job = JobTable[slot];
  return job.Done == 0 && !(StartedFor[slot] == start && StartedEvery[slot] == job.Every);
}

void StartDueSlot(int slot, int64_t start) {
  bool started = StartQuietBackup(slot, [slot, start] {
    JobTable[slot].Done = 1;
    StartedFor[slot] = start;
    StartedEvery[slot] = JobTable[slot].Every;
    WaitingFor[slot] = kNoTime;
  });
  // Else started by the next check that finds the archiver free, the same day.
  if (!started)
    WaitingFor[slot] = start;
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
  int64_t due[SLOT_COUNT];
  for (int64_t& start : due)
    start = kNoTime;
  if (TickPaused == 1)
    return;
  TickTime now = ReadTickTime();
  SetMainCaption(kSchedulingCaption);
  bool own_gap = IsOwnGap(now);

  int active_count = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    RearmSlot(slot, now);
    if (IsSlotHeld(slot) || !IsSlotComplete(slot)) {
      WaitingFor[slot] = kNoTime;
      continue;
    }
    ++active_count;
    due[slot] = DueStart(slot, now, own_gap);
  }
  // From here on the start times up to now have been looked at; a check nested in a backup
  // below looks only at the time after this one.
  LastCheckTime = now.local;
  LastCheckAwake = now.awake;
  ResumedSinceCheck = 0;

  int once_done_count = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    if (due[slot] != kNoTime && MayStart(slot, due[slot]) && IsSlotComplete(slot))
      StartDueSlot(slot, due[slot]);
    if (JobTable[slot].Every == kEveryOnce)
      once_done_count += JobTable[slot].Done;
  }

  if (active_count == once_done_count && ShutdownAfterOnce == 1 && ArchiverBusy() == 0)
    ShutDownAfterOnceJobs();
}

void NoteResume() {
  ResumedSinceCheck = 1;
}
