#include "app/desktop.h"

#include "platform/seam.h"

namespace {

// With no desktop installed (natively, or on Windows before the entry function installs the real
// one, WindowsDesktopPart in startup_win.h) every request does nothing and nothing can be created.
class NoDesktop final : public Desktop {
 public:
  bool ClaimInstance() override { return true; }
  void BindArchiver() override {}
  void ShowSplash() override {}
  bool RegisterMainClass() override { return false; }
  bool CreateMainWindow() override { return false; }
  bool SetTimer(uint32_t, uint32_t) override { return false; }
  void KillTimer(uint32_t) override {}
  int RunMessageLoop() override { return 0; }
  void PostQuit(int) override {}
  void EndSession(uint32_t) override {}
  void HoldShutdown(const char*) override {}
  void ReleaseShutdown() override {}
  bool OpenSettingsDialog() override { return false; }
  void FlashMainWindow(bool) override {}
};

Desktop& NoDesktopPart() {
  static NoDesktop desktop;
  return desktop;
}

constinit platform::Seam<Desktop> desktop_seam(NoDesktopPart);

}  // namespace

Desktop& CurrentDesktop() {
  return desktop_seam.Current();
}

Desktop* UseDesktop(Desktop* desktop) {
  return desktop_seam.Use(desktop);
}
