// Every test of this program runs with the real desktop and dialog controls, as the entry function
// and the start-up install them (the core's own stand-ins refuse everything).

#include <gtest/gtest.h>

#include "app/desktop.h"
#include "app/startup_win.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_controls_win.h"

namespace {

class RealDesktop final : public testing::Environment {
 public:
  void SetUp() override {
    UseDesktop(&WindowsDesktopPart());
    ui::UseControls(&ui::WindowsDialogControls());
  }
};

testing::Environment* const real_desktop = testing::AddGlobalTestEnvironment(new RealDesktop);

}  // namespace
