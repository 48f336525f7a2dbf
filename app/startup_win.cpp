#include "app/startup.h"

#include "app/timer_ids.h"
#include "resources/resource.h"

INT_PTR CALLBACK SplashProc(HWND dialog, UINT message, WPARAM, LPARAM) noexcept {
  switch (message) {
    case WM_INITDIALOG:
      // The timer is the splash window's only way to close: without it, close at once rather
      // than stand on the screen for ever.
      if (SetTimer(dialog, kSplashTimer, kSplashPeriod, nullptr) == 0)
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
