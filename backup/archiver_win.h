#pragma once
// Windows only (include it from *_win.cpp files): the binder of UNLHA32.dll, reachable by tests
// with a library at a path of their choice.

#include <windows.h>

// Loads the library at full_path, binds ordinals 1 and 10 and installs it with UseArchiver. On
// failure nothing is installed and ArchiverUnboundText says why.
bool BindArchiverAt(const wchar_t* full_path);

// Puts the unbound stand-in back and frees the library bound before.
void UnbindArchiver();
