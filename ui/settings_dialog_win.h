#pragma once
// Windows only (include it from *_win.cpp files): the settings dialog DIALOG_1. The main window
// opens it modally, without an owner, through this procedure.

#include <windows.h>

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;
