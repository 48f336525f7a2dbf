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

// True when the slot's Hour and Minute make a time of day; else false, after telling the user.
bool CheckStartTime(WindowHandle dialog, int slot);

// The checks before the dialog leaves, runs or accepts CurrentSlot: every field's text taken as
// typed (no path cut, no character turned into "?", a time that is a number), a Title that names
// a Windows file and whose files in Store fit 259 bytes, the destination folder (made when
// missing), the start time. True when all pass.
bool ValidateSlot(WindowHandle dialog);

// The command of control id (the low word of WM_COMMAND's wParam). False for an id without one.
bool SettingsCommand(WindowHandle dialog, int id);

// A file or folder dropped at client point x, y (pixels). path is the whole dropped path;
// all_mapped is false when a character of its name has no Shift_JIS form ("?" stands in its
// place). A path that a field could not take as dropped is refused with a message.
void DropFile(WindowHandle dialog, const char* path, int x, int y, bool all_mapped = true);

// Tells the user that a dropped path cannot go into field id: too long, or, when all_mapped is
// false, with a character that Shift_JIS lacks.
void TellDropRefused(WindowHandle dialog, int id, bool all_mapped);

// The fields of the slot on display show what the slot holds again (a job record was loaded
// into it).
void ForgetShownRefusals();

// StartFolder and "\KELVANE.HLP", the help file the button "？" opens.
constexpr int HELP_PATH_CAPACITY = 260 + 16;
void ComposeHelpPath(char (&path)[HELP_PATH_CAPACITY]);
