#include "platform/clock.h"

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
};

SystemClock system_clock;
Clock* current = &system_clock;

}  // namespace

Clock& CurrentClock() {
  return *current;
}

Clock* UseClock(Clock* clock) {
  Clock* previous = current;
  current = clock != nullptr ? clock : &system_clock;
  return previous;
}

}  // namespace platform
