// The real desktop: the single-instance claim, MainWindow's timers, the message loop, the requests
// that end the session, the taskbar flash.

#include "app/desktop.h"
#include "app/startup_win.h"
#include "backup/archiver_binding.h"
#include "backup/archiver_win.h"
#include "jobs/job_table.h"
#include "platform/text_win.h"
#include "resources/resource.h"
#include "ui/settings_dialog_win.h"

namespace {

// Shutting the system down needs SE_SHUTDOWN_NAME enabled in the process token; a log-off does
// not, and asking for it then does no harm.
void EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  CloseHandle(token);
}

class WindowsDesktop final : public Desktop {
 public:
  bool ClaimInstance() override {
    if (FindWindowW(kMainWindowClass, nullptr) != nullptr)
      return false;
    // The window appears only after the splash; the mutex closes that gap. It is never released:
    // the system drops it when the process ends.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
    return !(mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS);
  }

  void BindArchiver() override { ::BindArchiver(); }

  void ShowSplash() override { ::ShowSplash(); }

  bool RegisterMainClass() override { return RegisterMainWindowClass(); }

  bool CreateMainWindow() override { return ::CreateMainWindow(); }

  bool SetTimer(uint32_t id, uint32_t period) override {
    return ::SetTimer(MainWindow, id, period, nullptr) != 0;
  }

  void KillTimer(uint32_t id) override { ::KillTimer(MainWindow, id); }

  int RunMessageLoop() override {
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
  }

  void PostQuit(int code) override { PostQuitMessage(code); }

  void EndSession(uint32_t flags) override {
    EnableShutdownPrivilege();
    ExitWindowsEx(flags, 0);
  }

  void HoldShutdown(const char* reason) override {
    // Not every system keeps a reason (Wine answers FALSE); the refusal stands without one.
    ShutdownBlockReasonCreate(MainWindow,
                              platform::WideFromCp932(reason, platform::Invalid::kReplace).c_str());
  }

  void ReleaseShutdown() override { ShutdownBlockReasonDestroy(MainWindow); }

  bool OpenSettingsDialog() override {
    return DialogBoxParamW(Instance, kSettingsDialog, nullptr, SettingsDialogProc, 0) != -1;
  }

  void FlashMainWindow(bool on) override {
    FLASHWINFO flash = {};
    flash.cbSize = sizeof flash;
    flash.hwnd = MainWindow;
    flash.dwFlags = on ? FLASHW_TRAY | FLASHW_TIMER : FLASHW_STOP;
    FlashWindowEx(&flash);
  }
};

}  // namespace

Desktop& WindowsDesktopPart() {
  static WindowsDesktop desktop;
  return desktop;
}
