#include "app/startup_win.h"

#include <commctrl.h>  // after <windows.h>

#include "app/main_window.h"
#include "app/timer_ids.h"
#include "platform/platform_win.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_controls_win.h"
#include "resources/resource.h"

// The program's one boundary at its entry: nothing is thrown past the system's frames. What the
// standard library can throw here is running out of memory, and then the program just ends.
int StartProgram(HINSTANCE instance) noexcept {
  try {
    Instance = instance;
    platform::UseWindowsPlatform();
    ui::UseControls(&ui::WindowsDialogControls());
    // The manifest asks for common controls 6; loading them now gives the dialogs their classes.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return RunProgram();
  } catch (...) {
    return 1;
  }
}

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
