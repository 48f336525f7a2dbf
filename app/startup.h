#pragma once
// Windows only (include it from *_win.cpp files): the start-up of the resident program.

#include <windows.h>

#include "jobs/run_state.h"  // Instance, the program's module

// The splash window DIALOG_2: it closes itself at its first timer message.
INT_PTR CALLBACK SplashProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Shows the splash window modally, without an owner, and returns when it has closed.
void ShowSplash();
