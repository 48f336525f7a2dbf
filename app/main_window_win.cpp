// MainWindow: the class, the window, and a procedure that only hands its messages on.

#include "app/main_window.h"
#include "app/session_end.h"
#include "app/startup_win.h"
#include "jobs/job_table.h"
#include "platform/platform_win.h"
#include "platform/user.h"
#include "resources/resource.h"

// Declared noexcept so that an exception from a handler ends the program instead of unwinding
// through the system code that called this procedure.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      OnMainDestroy();
      return 0;
    case WM_QUERYENDSESSION:
      // In a 32-bit build a flag in the top bit is sign-extended by this cast; that changes
      // nothing, because QueryEndSession only tests for nonzero.
      return QueryEndSession(static_cast<uint64_t>(lparam));
    case WM_POWERBROADCAST:
      OnPowerBroadcast(static_cast<uint32_t>(wparam));
      return TRUE;
    case WM_QUERYOPEN:
      OnQueryOpen();
      return 0;  // stays minimised
    case WM_TIMER:
      OnMainTimer(static_cast<uint32_t>(wparam));
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Must succeed before CreateMainWindow, which names this class; RunProgram leaves with exit code 0
// when it fails.
bool RegisterMainWindowClass() {
  WNDCLASSW window_class = {};
  window_class.style = 0;
  window_class.lpfnWndProc = MainWindowProc;
  window_class.hInstance = Instance;
  window_class.hIcon = LoadIconW(Instance, kProgramIcon);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszMenuName = kMainMenu;
  window_class.lpszClassName = kMainWindowClass;
  return RegisterClassW(&window_class) != 0;
}

bool CreateMainWindow() {
  // WM_CREATE reaches MainWindowProc inside this call, while MainWindow is still unset.
  HWND window =
      CreateWindowExW(0, kMainWindowClass, kMainWindowTitle, WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0,
                      0, 0, 0, nullptr, nullptr, Instance, nullptr);
  if (window == nullptr)
    return false;
  // Set before the window is shown, so handlers for messages sent by ShowWindow already find the
  // handle.
  MainWindow = window;
  platform::SetMainCaptionWindow(window);
  ShowWindow(window, SW_SHOWMINIMIZED);
  UpdateWindow(window);
  return true;
}
