#pragma once
// The two entry points of UNLHA32.dll. Callers bind them by ordinal: 1 and 10.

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

namespace unlha32 {

constexpr WORD kCommandOrdinal = 1;
constexpr WORD kBusyOrdinal = 10;
using CommandFunction = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);
using BusyFunction = BOOL(WINAPI*)(void);

// The progress window's class, for anyone who needs to find it.
constexpr const wchar_t* kProgressClass = L"UNLHA32ProgressWindow";

}  // namespace unlha32
