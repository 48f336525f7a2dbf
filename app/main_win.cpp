// The entry function of kelvane.exe.

#include "app/main_window.h"
#include "app/startup.h"

#include <commctrl.h>  // after <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Instance = instance;
  // The manifest asks for common controls 6; loading them now gives the dialogs their classes.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  return RunProgram();
}
