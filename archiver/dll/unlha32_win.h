#pragma once
// The exports of UNLHA32.dll, as the DLL itself declares them. Callers bind them by ordinal
// through archiver/dll/unlha32_api_win.h instead.

#include <windows.h>

extern "C" {

// Runs one archiver command line (code page 932). Returns 0, or an error code of 0x8000 and above.
// At most output_size bytes of a text for people, always NUL-terminated, are written into output.
// With an owner window the caller's messages keep flowing while the command runs, and a progress
// window owned by it shows up when the command takes a while.
int WINAPI ArchiverCommand(HWND owner, LPCSTR command_line, LPSTR output, DWORD output_size);

// Non-zero while a command runs.
BOOL WINAPI ArchiverBusy(void);
}
