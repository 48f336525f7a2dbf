#pragma once
// Windows only: the start-up of the resident program and its main window.

#include <windows.h>

#include "jobs/run_state.h"  // Instance, the program's module

// The class of MainWindow; finding a window of it means another copy runs.
constexpr const wchar_t* kMainWindowClass = L"KelvaneMainWClass";
constexpr const wchar_t* kMainWindowTitle = L"KelvaneMain";
// Held from the single-instance check until the process ends, so that two copies started within
// the splash's two seconds cannot both go on.
constexpr const wchar_t* kInstanceMutex = L"Local\\KelvaneMainWClass.Instance";

// The whole program from its entry function: records the module, loads the common controls and
// runs the program to its end. Nothing is thrown past it; returns the exit code.
// The real desktop (desktop_win.cpp), which each entry function installs with UseDesktop before
// anything else, so that a wrapper such as kelvane_logging's can stand in front of it.
class Desktop;
Desktop& WindowsDesktopPart();

// Installs the real platform parts and dialog controls, then runs the program.
int StartProgram(HINSTANCE instance) noexcept;

// The splash window DIALOG_2: it closes itself at its first timer message.
INT_PTR CALLBACK SplashProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Shows the splash window modally, without an owner, and returns when it has closed.
void ShowSplash();

// MainWindow's procedure: translates its messages into the scheduler's operations.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Registers the class of MainWindow; false when that failed.
bool RegisterMainWindowClass();

// Creates MainWindow minimised, shows and updates it, and makes it the caption window. False,
// with MainWindow null, when it could not be created.
bool CreateMainWindow();
