#pragma once
// What the user is told when binding the archiver library UNLHA32.dll did not work (the binder
// itself is Windows only: backup/archiver_win.h).

// Why no archiver is bound, in Japanese, for the user.
const char* ArchiverUnboundText();
// Set by the binder when binding failed.
void SetArchiverUnboundText(const char* text);
