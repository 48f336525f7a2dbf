#pragma once
// Windows only: window and dialog texts and message boxes with the program's Shift_JIS texts. Texts
// shown to people are converted leniently (a stray byte shows as a replacement character, the rest
// of the text still shows); texts read back into fixed fields are cut there, never through a
// double-byte character, and a character without a Shift_JIS form comes back as "?", never as a
// best-fit look-alike. Only the W functions are called, so the system code page never matters.

#include <windows.h>

#include "platform/text_win.h"

// <windows.h> maps ReplaceFile to its own ReplaceFileW; the program's one is platform::ReplaceFile.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace platform {

bool SetWindowTextCp932(HWND window, const char* text);
// The window's whole text, cut to capacity - 1 bytes (one byte less where the cut would split a
// double-byte character). Returns the number of bytes stored.
int GetWindowTextCp932(HWND window, char* buffer, int capacity);

bool SetDlgItemTextCp932(HWND dialog, int id, const char* text);
// The control's whole text, cut as GetWindowTextCp932 cuts it. Returns the number of bytes stored.
int GetDlgItemTextCp932(HWND dialog, int id, char* buffer, int capacity);

// MessageBoxW with converted texts; returns the id of the button pressed, 0 when it failed.
int MessageBoxCp932(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace platform
