// The entry function of kelvane.exe.

#include "app/startup.h"
#include "jobs/job_table.h"
#include "jobs/settings_file.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  InitSettingsPath();
  ReadSettings(SettingsPath);
  Instance = instance;
  ShowSplash();
  return 0;
}
