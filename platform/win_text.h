#pragma once
// Windows only (include it from *_win.cpp files): the one place where a Shift_JIS text of the
// program meets a Windows function. Texts are converted with code page 932 named explicitly and
// only the W functions are called, so the system code page never matters.

#include <windows.h>

#include <string>

// <windows.h> maps ReplaceFile to its own ReplaceFileW; the program's one is platform::ReplaceFile.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace platform {

// The UTF-16 form of a NUL-terminated CP932 text.
std::wstring WideFromCp932(const char* text);

// The CP932 form of length UTF-16 units of text. When all_mapped is given it tells whether every
// character has a CP932 form; the others come out as "?".
std::string Cp932FromWide(const wchar_t* text, int length, bool* all_mapped = nullptr);

// Copies the CP932 form of text into buffer: at most capacity - 1 bytes, cut at exactly that byte
// as every fixed field of the program is, then a NUL. Returns the number of bytes stored.
int CopyCp932FromWide(const wchar_t* text, int length, char* buffer, int capacity);

bool SetWindowTextCp932(HWND window, const char* text);
// The window's whole text, cut to capacity - 1 bytes. Returns the number of bytes stored.
int GetWindowTextCp932(HWND window, char* buffer, int capacity);

bool SetDlgItemTextCp932(HWND dialog, int id, const char* text);
// The control's whole text, cut to capacity - 1 bytes. Returns the number of bytes stored.
int GetDlgItemTextCp932(HWND dialog, int id, char* buffer, int capacity);

// MessageBoxW with converted texts; returns the id of the button pressed, 0 when it failed.
int MessageBoxCp932(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace platform
