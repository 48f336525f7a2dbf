// A stand-in library for the binder's test: it exports ordinal 1 only, as a wrong UNLHA32.dll
// would.

#include <windows.h>

extern "C" int WINAPI ArchiverCommand(HWND, LPCSTR, LPSTR output, DWORD output_size) {
  if (output != nullptr && output_size > 0)
    output[0] = '\0';
  return 0;
}
