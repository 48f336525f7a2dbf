#pragma once
// What the resident scheduler asks of the Windows desktop: the single-instance claim, the splash,
// MainWindow and its timers, the message loop and its end, the requests to end the session, the
// taskbar flash. The decisions stay in the portable code that calls these; the Windows side only
// carries them out, and the tests put a recording stand-in in its place, so that no test ever
// ends a session.

#include <cstdint>

// ExitWindowsEx flags as the scheduler uses them.
constexpr uint32_t kEndLogoff = 0x0;    // EWX_LOGOFF
constexpr uint32_t kEndShutdown = 0x1;  // EWX_SHUTDOWN

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Claims the one running copy: false when another copy already runs (its main window exists,
  // or it already holds the claim). The claim lasts until the process ends.
  virtual bool ClaimInstance() = 0;
  // Binds the archiver library beside the program.
  virtual void BindArchiver() = 0;
  // Shows the splash window modally and returns when it has closed.
  virtual void ShowSplash() = 0;
  // Registers the window class of MainWindow.
  virtual bool RegisterMainClass() = 0;
  // Creates MainWindow minimised, shows and updates it, and sets MainWindow.
  virtual bool CreateMainWindow() = 0;
  // Window timers on MainWindow.
  virtual bool SetTimer(uint32_t id, uint32_t period) = 0;
  virtual void KillTimer(uint32_t id) = 0;
  // Runs the message loop until the quit message; returns its exit code.
  virtual int RunMessageLoop() = 0;
  virtual void PostQuit(int code) = 0;
  // Asks the system to end the session (kEndLogoff or kEndShutdown), with the privilege that
  // needs. The answer is not looked at.
  virtual void EndSession(uint32_t flags) = 0;
  // Tells the system why a shutdown is being held back (reason is Shift_JIS), and that it no
  // longer is. Where the system cannot show a reason, nothing happens.
  virtual void HoldShutdown(const char* reason) = 0;
  virtual void ReleaseShutdown() = 0;
  // Opens the settings dialog modally and returns when it has closed; false when it could not be
  // shown at all.
  virtual bool OpenSettingsDialog() = 0;
  // Flashes MainWindow's taskbar button until told to stop.
  virtual void FlashMainWindow(bool on) = 0;
};

// The desktop in use: on Windows the real one; natively a silent stand-in.
Desktop& CurrentDesktop();

// Installs desktop (null puts the default back) and returns the one it replaces.
Desktop* UseDesktop(Desktop* desktop);
