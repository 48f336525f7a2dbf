#pragma once
// The local time as the program reads it. One reading gives every field a decision needs, so the
// hour, the minute and the weekday of one schedule check always belong together.

#include <cstdint>
#include <ctime>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // The broken-down local time now, in the form of std::localtime: tm_mon 0 to 11, tm_mday 1 to
  // 31, tm_wday 0 (Sunday) to 6, tm_year since 1900.
  virtual std::tm LocalNow() = 0;
  // Seconds the computer has been running, sleep and hibernation left out. Setting the clock
  // does not move it, so comparing it with LocalNow tells a sleep or a clock change from time
  // that really passed.
  virtual int64_t AwakeSeconds() = 0;
};

// The clock in use: the system's own unless another has been installed.
Clock& CurrentClock();

// Installs clock (null puts the system's own back) and returns the one it replaces.
Clock* UseClock(Clock* clock);

}  // namespace platform
