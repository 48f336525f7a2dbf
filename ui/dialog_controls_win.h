#pragma once
// Windows only: the real controls, for tests that wrap them, and the Explorer they start.

#include <string>

#include "ui/dialog_controls.h"

namespace ui {

// The controls that act on real windows (what CurrentControls gives unless a test installed
// others).
DialogControls& WindowsDialogControls();

// explorer.exe in the Windows folder, by its full path; empty when that folder cannot be read.
std::wstring ExplorerPath();

}  // namespace ui
