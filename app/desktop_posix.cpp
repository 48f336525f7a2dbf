// Natively there is no desktop: every request does nothing and nothing can be created, so the
// portable core links and only the tests' own desktop acts.

#include "app/desktop.h"

namespace {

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

}  // namespace

Desktop& DefaultDesktop() {
  static NoDesktop desktop;
  return desktop;
}
