#pragma once
// A clock that stands where a test puts it and moves only when told.

#include <cstdint>
#include <ctime>

#include "platform/clock.h"
#include "platform/seam.h"

namespace fakes {

class FakeClock final : public platform::Clock {
 public:
  // Starts at Monday 2026-01-05 09:00:00.
  FakeClock() { Set(2026, 1, 5, 9, 0, 0); }

  std::tm LocalNow() override { return now_; }
  int64_t AwakeSeconds() override { return awake_; }

  // A calendar date and time (month 1 to 12); the weekday and day of the year follow from it.
  // The clock is set: the computer's running time stays where it was.
  void Set(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    Normalise(t);
  }

  // Time passes with the computer running.
  void Advance(long seconds) {
    awake_ += seconds;
    Jump(seconds);
  }

  // The local time moves and the running time does not: a sleep, or the clock set forward or
  // (with a negative count) back.
  void Jump(long seconds) {
    std::tm t = now_;
    t.tm_sec += static_cast<int>(seconds);
    Normalise(t);
  }

  const std::tm& now() const { return now_; }

 private:
  // timegm does the calendar arithmetic in UTC, so no time zone or summer time moves the fields.
  void Normalise(std::tm t) {
    std::time_t seconds = timegm(&t);
    gmtime_r(&seconds, &now_);
  }

  std::tm now_{};
  int64_t awake_ = 1000;
};

// Installs a clock for the lifetime of a test.
using ScopedClock = platform::Scoped<&platform::UseClock>;

}  // namespace fakes
