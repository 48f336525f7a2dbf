#include "app/startup.h"

#include "app/timer_ids.h"
#include "resources/resource.h"

namespace {

bool StartSplashTimer(HWND dialog) {
  return SetTimer(dialog, kSplashTimer, kSplashPeriod, nullptr) != 0;
}

SplashTimerStarter splash_timer_starter = StartSplashTimer;

}  // namespace

SplashTimerStarter UseSplashTimerStarter(SplashTimerStarter starter) {
  SplashTimerStarter previous = splash_timer_starter;
  splash_timer_starter = starter != nullptr ? starter : StartSplashTimer;
  return previous;
}

INT_PTR CALLBACK SplashProc(HWND dialog, UINT message, WPARAM, LPARAM) noexcept {
  switch (message) {
    case WM_INITDIALOG:
      // The timer is the splash window's only way to close: without it, close at once rather
      // than stand on the screen for ever.
      if (!splash_timer_starter(dialog))
        EndDialog(dialog, 0);
      return TRUE;
    case WM_TIMER:
      KillTimer(dialog, kSplashTimer);
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void ShowSplash() {
  DialogBoxParamW(Instance, kSplashDialog, nullptr, SplashProc, 0);
}
