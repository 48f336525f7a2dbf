#pragma once
// Binding the archiver library UNLHA32.dll, and what the user is told when that did not work.

// Binds UNLHA32.dll from the program's own folder (never the search path) and installs it with
// UseArchiver. False when the library or one of its ordinals 1 and 10 is missing; the program then
// goes on without it and ArchiverUnboundText says why. Windows only.
bool BindArchiver();

// Why no archiver is bound, in Japanese, for the user.
const char* ArchiverUnboundText();
// Set by the binder when binding failed.
void SetArchiverUnboundText(const char* text);
