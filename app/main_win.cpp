// The entry function of kelvane.exe.

#include "app/main_window.h"
#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Instance = instance;
  return RunProgram();
}
