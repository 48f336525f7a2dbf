// The entry function of kelvane.exe.

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return StartProgram(instance);
}
