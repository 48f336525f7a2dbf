// The entry function of kelvane.exe.

#include "app/desktop.h"
#include "app/startup_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  UseDesktop(&WindowsDesktopPart());
  return StartProgram(instance);
}
