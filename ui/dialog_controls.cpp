#include "ui/dialog_controls.h"

#include "platform/seam.h"

namespace ui {
namespace {

// With no controls installed (natively, or on Windows before the start-up installs the real ones
// from dialog_controls_win.h) there is no dialog: the stand-in keeps nothing and starts nothing.
class NoControls final : public DialogControls {
 public:
  void SetText(WindowHandle, int, const char*) override {}
  bool GetText(WindowHandle, int, std::string& text) override {
    text.clear();
    return true;
  }
  void SetCheck(WindowHandle, int, bool) override {}
  void Enable(WindowHandle, int, bool) override {}
  void AddEntry(WindowHandle, int, const char*) override {}
  void SelectEntry(WindowHandle, int, int) override {}
  int SelectedEntry(WindowHandle, int) override { return -1; }
  void AcceptDrops(WindowHandle, bool) override {}
  void Help(WindowHandle, const char*, HelpCommand) override {}
  bool ExplorerRunning() override { return false; }
  bool StartExplorer() override { return false; }
  void EndDialog(WindowHandle, int) override {}
  void PostQuit(int) override {}
};

DialogControls& NoControlsPart() {
  static NoControls controls;
  return controls;
}

constinit platform::Seam<DialogControls> controls_seam(NoControlsPart);

}  // namespace

DialogControls& CurrentControls() {
  return controls_seam.Current();
}

DialogControls* UseControls(DialogControls* controls) {
  return controls_seam.Use(controls);
}

}  // namespace ui
