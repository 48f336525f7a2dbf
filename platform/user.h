#pragma once
// The user, as the program's portable code meets them: message boxes with their answers, and the
// caption of the main window, which is the scheduler's only status display. Button sets and
// answers have the values of the Windows message box, so the Windows side passes them through.

#include <cstdint>

#include "platform/window_handle.h"

namespace platform {

constexpr uint32_t kButtonsOk = 0x0;        // MB_OK
constexpr uint32_t kButtonsOkCancel = 0x1;  // MB_OKCANCEL
constexpr uint32_t kButtonsYesNoCancel = 0x3;
constexpr uint32_t kButtonsYesNo = 0x4;
constexpr uint32_t kIconError = 0x10;  // MB_ICONHAND
constexpr uint32_t kIconQuestion = 0x20;
constexpr uint32_t kIconWarning = 0x30;
constexpr uint32_t kIconInformation = 0x40;

constexpr int kAnswerNone = 0;  // the box could not be shown
constexpr int kAnswerOk = 1;    // IDOK
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

class User {
 public:
  virtual ~User() = default;
  // Shows text in a message box owned by owner (null: no owner) and waits for the answer, one of
  // the kAnswer values. buttons is a kButtons value, optionally with a kIcon value added.
  virtual int ShowMessage(WindowHandle owner, const char* text, const char* caption,
                          uint32_t buttons) = 0;
  // Sets the caption of the main window (what its taskbar button shows).
  virtual void SetMainCaption(const char* text) = 0;
};

// The user in use: the one installed (on Windows the real message boxes and MainWindow, from
// platform/platform_win.h); with none installed a stand-in that shows nothing, answers every box
// with kAnswerNone (the box could not be shown) and sets no caption.
User& CurrentUser();

// Installs user (null puts the default back) and returns the one it replaces.
User* UseUser(User* user);

}  // namespace platform
