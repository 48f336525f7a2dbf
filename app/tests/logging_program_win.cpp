// kelvane_logging.exe: the program for the Wine tests that take it up to a session end. It is
// kelvane.exe in everything but one thing: its requests to end the session are appended to
// end-session.log in its start folder ("EndSession <flags>"), instead of ending the Wine session
// that the other tests share. It is built beside kelvane.exe and never shipped.

#include <windows.h>

#include <cstdio>

#include "app/desktop.h"
#include "app/startup_win.h"

namespace {

// The real desktop in every call but EndSession.
class LoggingDesktop final : public Desktop {
 public:
  explicit LoggingDesktop(Desktop& real) : real_(real) {}

  bool ClaimInstance() override { return real_.ClaimInstance(); }
  void BindArchiver() override { real_.BindArchiver(); }
  void ShowSplash() override { real_.ShowSplash(); }
  bool RegisterMainClass() override { return real_.RegisterMainClass(); }
  bool CreateMainWindow() override { return real_.CreateMainWindow(); }
  bool SetTimer(uint32_t id, uint32_t period) override { return real_.SetTimer(id, period); }
  void KillTimer(uint32_t id) override { real_.KillTimer(id); }
  int RunMessageLoop() override { return real_.RunMessageLoop(); }
  void PostQuit(int code) override { real_.PostQuit(code); }
  void HoldShutdown(const char* reason) override { real_.HoldShutdown(reason); }
  void ReleaseShutdown() override { real_.ReleaseShutdown(); }
  bool OpenSettingsDialog() override { return real_.OpenSettingsDialog(); }
  void FlashMainWindow(bool on) override { real_.FlashMainWindow(on); }

  void EndSession(uint32_t flags) override {
    // The start folder is the current folder: the program never changes it.
    FILE* log = std::fopen("end-session.log", "ab");
    if (log == nullptr)
      return;
    std::fprintf(log, "EndSession %u\r\n", static_cast<unsigned>(flags));
    std::fclose(log);
  }

 private:
  Desktop& real_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  UseDesktop(&WindowsDesktopPart());
  static LoggingDesktop desktop(CurrentDesktop());
  UseDesktop(&desktop);
  return StartProgram(instance);
}
