#pragma once
// A desktop that records what the scheduler asks of it, keeps its timers as a set, and never ends
// anything. Hooks stand for the nested message loops: the message loop itself and the settings
// dialog's.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "platform/seam.h"

namespace app_test {

class FakeDesktop final : public Desktop {
 public:
  bool ClaimInstance() override { return Record("claim", claim); }
  void BindArchiver() override { Record("bind"); }
  void ShowSplash() override { Record("splash"); }
  bool RegisterMainClass() override { return Record("register", register_class); }
  bool CreateMainWindow() override { return Record("create", create_window); }
  bool SetTimer(uint32_t id, uint32_t period) override {
    bool made = failing_timers.count(id) == 0;
    Record("SetTimer " + std::to_string(id) + " " + std::to_string(period));
    if (made)
      timers.insert(id);
    return made;
  }
  void KillTimer(uint32_t id) override {
    Record("KillTimer " + std::to_string(id));
    timers.erase(id);
  }
  int RunMessageLoop() override {
    Record("loop");
    return message_loop ? message_loop() : 0;
  }
  void PostQuit(int code) override { Record("PostQuit " + std::to_string(code)); }
  void EndSession(uint32_t flags) override { Record("EndSession " + std::to_string(flags)); }
  void HoldShutdown(const char* reason) override {
    hold_reason = reason;
    Record("hold");
  }
  void ReleaseShutdown() override { Record("release"); }
  bool OpenSettingsDialog() override {
    Record("dialog");
    if (in_dialog)
      in_dialog();
    return dialog_shown;
  }
  void FlashMainWindow(bool on) override {
    flashing = on;
    Record(on ? "flash on" : "flash off");
  }

  bool Has(const std::string& event) const {
    for (const std::string& e : events)
      if (e == event)
        return true;
    return false;
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : events)
      n += e == event;
    return n;
  }

  std::vector<std::string> events;
  std::set<uint32_t> timers;  // the timers that exist now
  std::set<uint32_t> failing_timers;
  bool claim = true;
  bool register_class = true;
  bool create_window = true;
  bool dialog_shown = true;
  bool flashing = false;
  std::string hold_reason;            // the latest reason given to HoldShutdown (Shift_JIS)
  std::function<int()> message_loop;  // runs as the loop; returns the quit code
  std::function<void()> in_dialog;    // runs while the dialog is open

 private:
  bool Record(const std::string& event, bool result = true) {
    events.push_back(event);
    return result;
  }
};

using ScopedDesktop = platform::Scoped<&UseDesktop>;

}  // namespace app_test
