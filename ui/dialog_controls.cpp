#include "ui/dialog_controls.h"

namespace ui {

DialogControls& DefaultControls();  // dialog_controls_win.cpp or dialog_controls_posix.cpp

namespace {
DialogControls* installed = nullptr;
}  // namespace

DialogControls& CurrentControls() {
  return installed != nullptr ? *installed : DefaultControls();
}

DialogControls* UseControls(DialogControls* controls) {
  DialogControls* previous = installed;
  installed = controls;
  return previous;
}

}  // namespace ui
