#pragma once
// Identifiers shared by kelvane.rc and the program. The resources themselves are named by text
// ("DIALOG_2", "MENU_1", "ICON_1"), as the window class names its menu.

// The program's version, in the version resource and the settings dialog's caption; the text is
// made from the two numbers, so they cannot disagree.
#define PROGRAM_VERSION_MAJOR 1
#define PROGRAM_VERSION_MINOR 21
#define PROGRAM_VERSION_STRINGIZE(x) #x
#define PROGRAM_VERSION_TEXT_OF(x) PROGRAM_VERSION_STRINGIZE(x)
#define PROGRAM_VERSION_TEXT                     \
  PROGRAM_VERSION_TEXT_OF(PROGRAM_VERSION_MAJOR) \
  "." PROGRAM_VERSION_TEXT_OF(PROGRAM_VERSION_MINOR)

// Controls that the program never addresses.
#define IDC_STATIC (-1)

// MENU_1: the item "End" and the empty entry beside the popup. Nothing handles them.
#define MENU_END 2
#define MENU_BLANK 65535

// DIALOG_1, the settings dialog (named by text, below), and its controls.
#include "../ui/settings_dialog_ids.h"

#ifndef RC_INVOKED
// The resource names as the W functions take them.
constexpr const wchar_t* kSplashDialog = L"DIALOG_2";
constexpr const wchar_t* kSettingsDialog = L"DIALOG_1";
constexpr const wchar_t* kMainMenu = L"MENU_1";
constexpr const wchar_t* kProgramIcon = L"ICON_1";
#endif
