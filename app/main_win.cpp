// The entry function of kelvane.exe.

#include "app/main_window.h"
#include "app/startup.h"

#include <commctrl.h>  // after <windows.h>

namespace {

// The program's one boundary at its entry: nothing is thrown past the system's frames. What the
// standard library can throw here is running out of memory, and then the program just ends.
int Run(HINSTANCE instance) noexcept {
  try {
    Instance = instance;
    // The manifest asks for common controls 6; loading them now gives the dialogs their classes.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return RunProgram();
  } catch (...) {
    return 1;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return Run(instance);
}
