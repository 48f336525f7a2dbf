#pragma once
// What a caller of UNLHA32.dll needs: the ordinals of its two entry points and their typed
// function pointers, to bind them with GetProcAddress. The DLL's own declarations of the exports
// are in archiver/dll/unlha32_win.h; callers never include that.

#include <windows.h>

namespace unlha32 {

// ArchiverCommand(owner, command_line, output, output_size): runs one archiver command line
// (code page 932). Returns 0, or an error code of 0x8000 and above. At most output_size bytes of a
// text for people, always NUL-terminated, are written into output. With an owner window the
// caller's messages keep flowing while the command runs.
constexpr WORD kCommandOrdinal = 1;
using CommandFunction = int(WINAPI*)(HWND owner, LPCSTR command_line, LPSTR output,
                                     DWORD output_size);

// ArchiverBusy(): non-zero while a command runs.
constexpr WORD kBusyOrdinal = 10;
using BusyFunction = BOOL(WINAPI*)(void);

}  // namespace unlha32
