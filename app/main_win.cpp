// The entry function of kelvane.exe.

#include "app/startup_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return StartProgram(instance);
}
