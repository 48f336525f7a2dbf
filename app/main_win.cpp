// The entry function of kelvane.exe.

#include "app/startup.h"
#include "jobs/job_table.h"
#include "jobs/settings_file.h"

namespace {

// The program's one boundary at its entry: nothing is thrown past the system's frames. What the
// standard library can throw here is running out of memory, and then the program just ends.
int Run(HINSTANCE instance) noexcept {
  try {
    InitSettingsPath();
    ReadSettings(SettingsPath);
    Instance = instance;
    ShowSplash();
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return Run(instance);
}
