#pragma once
// The Windows parts of the platform layer. The portable core holds only stand-ins that refuse
// every call; the Windows program installs the real parts through the seams at start-up
// (StartProgram), and so does the main of every Wine test.

#include "platform/window_handle.h"

namespace platform {

// Installs the real file system (platform/file_system_win.cpp) and the real user: message boxes
// and the main window's caption (platform/user_win.cpp).
void UseWindowsPlatform();

// The window whose caption the real user sets (MainWindow, once it exists).
void SetMainCaptionWindow(WindowHandle window);

}  // namespace platform
