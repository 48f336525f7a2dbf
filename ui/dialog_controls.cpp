#include "ui/dialog_controls.h"

#include "platform/seam.h"

namespace ui {

DialogControls& DefaultControls();  // dialog_controls_win.cpp or dialog_controls_posix.cpp

namespace {
constinit platform::Seam<DialogControls> controls_seam(DefaultControls);
}  // namespace

DialogControls& CurrentControls() {
  return controls_seam.Current();
}

DialogControls* UseControls(DialogControls* controls) {
  return controls_seam.Use(controls);
}

}  // namespace ui
