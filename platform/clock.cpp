/*
 * Supplies the local time and the awake time from the operating system, through a seam where
 * another clock can be installed in place of the system's.
 */
#include "platform/clock.h"

#include "platform/seam.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  std::tm LocalNow() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
  }
  int64_t AwakeSeconds() override {
#ifdef _WIN32
    ULONGLONG units = 0;  // 100 ns, without the time spent asleep
    QueryUnbiasedInterruptTime(&units);
    // Ten million units of 100 ns make a second; the fraction is dropped, so 25000000 gives 2.
    return static_cast<int64_t>(units / 10000000);
#else
    timespec running{};  // CLOCK_MONOTONIC stands still while the system is suspended
    clock_gettime(CLOCK_MONOTONIC, &running);
    return static_cast<int64_t>(running.tv_sec);
#endif
  }
};

SystemClock system_clock;

Clock& SystemClockPart() {
  return system_clock;
}

// Constant initialisation makes the seam ready before any dynamic initialiser runs.
constinit Seam<Clock> clock_seam(SystemClockPart);

}  // namespace

Clock& CurrentClock() {
  return clock_seam.Current();
}

Clock* UseClock(Clock* clock) {
  return clock_seam.Use(clock);
}

}  // namespace platform
