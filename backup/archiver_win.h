#pragma once
// Windows only (include it from *_win.cpp files): the binder of UNLHA32.dll, reachable by tests
// with a library at a path of their choice.

#include <windows.h>

// Binds UNLHA32.dll from the program's own folder (never the search path) and installs it with
// UseArchiver. False when the library or one of its ordinals 1 and 10 is missing; the program then
// goes on without it and ArchiverUnboundText says why.
bool BindArchiver();

// Loads the library at full_path, binds ordinals 1 and 10 and installs it with UseArchiver. On
// failure nothing is installed and ArchiverUnboundText says why.
bool BindArchiverAt(const wchar_t* full_path);

// Puts the unbound stand-in back and frees the library bound before.
void UnbindArchiver();
