#pragma once
// The settings dialog's decisions, apart from the window: what it shows for a slot, what each
// command does to the job table, the checks that guard leaving a slot, and what a dropped file
// sets. The dialog procedure only turns messages into these calls; every control is reached
// through ui::CurrentControls().

#include "platform/window_handle.h"

// The dialog's set-up at WM_INITDIALOG: pauses the schedule, fills the slot list, shows
// CurrentSlot and takes dropped files.
void InitSettingsDialog(WindowHandle dialog);

// Puts slot (0 to 8) into the controls and selects its entry in the slot list.
void ShowSlot(WindowHandle dialog, int slot);

// 1 when the slot's Hour and Minute make a time of day; else 0, after telling the user.
int CheckStartTime(WindowHandle dialog, int slot);

// The checks before the dialog leaves, runs or accepts CurrentSlot: folder paths that fit their
// fields, the destination folder (made when missing), the start time. 1 when all pass.
int ValidateSlot(WindowHandle dialog);

// The command of control id (the low word of WM_COMMAND's wParam). False for an id without one.
bool SettingsCommand(WindowHandle dialog, int id);

// A file or folder dropped at client point x, y (pixels). path is the whole dropped path.
void DropFile(WindowHandle dialog, const char* path, int x, int y);

// StartFolder and "\KELVANE.HLP", the help file the button "？" opens.
constexpr int HELP_PATH_CAPACITY = 260 + 16;
void ComposeHelpPath(char (&path)[HELP_PATH_CAPACITY]);
