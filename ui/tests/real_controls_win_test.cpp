// Every test of this program runs with the real dialog controls, as the program installs them at
// start-up (the core's own stand-in refuses everything).

#include <gtest/gtest.h>

#include "ui/dialog_controls.h"
#include "ui/dialog_controls_win.h"

namespace {

class RealControls final : public testing::Environment {
 public:
  void SetUp() override { ui::UseControls(&ui::WindowsDialogControls()); }
};

testing::Environment* const real_controls = testing::AddGlobalTestEnvironment(new RealControls);

}  // namespace
