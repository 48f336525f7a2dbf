#pragma once
// Windows only: the real controls, for tests that wrap them, the Explorer they start and the help
// page they open.

#include <string>

#include "ui/dialog_controls.h"

namespace ui {

// The controls that act on real windows (what CurrentControls gives unless a test installed
// others).
DialogControls& WindowsDialogControls();

// The help page shipped beside the program. The button "？" opens it with the shell's viewer for
// it when there is no help file or no WinHelp to show one.
constexpr const wchar_t* kHelpPageName = L"kelvane-help.html";
// kHelpPageName in the folder of the running program; empty when that cannot be read.
std::wstring HelpPagePath();

// explorer.exe in the Windows folder, by its full path; empty when that folder cannot be read.
std::wstring ExplorerPath();

}  // namespace ui
