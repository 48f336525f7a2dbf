// The real user: message boxes through the one text boundary, and the caption of the window the
// entry function named as the main window.

#include "platform/platform_win.h"
#include "platform/user.h"
#include "platform/window_text_win.h"

namespace platform {
namespace {

HWND caption_window = nullptr;

class WindowsUser final : public User {
 public:
  int ShowMessage(WindowHandle owner, const char* text, const char* caption,
                  uint32_t buttons) override {
    return MessageBoxCp932(owner, text, caption, buttons);
  }
  void SetMainCaption(const char* text) override {
    if (caption_window != nullptr)
      SetWindowTextCp932(caption_window, text);
  }
};

}  // namespace

User& WindowsUserPart() {
  static WindowsUser user;
  return user;
}

void SetMainCaptionWindow(WindowHandle window) {
  caption_window = window;
}

}  // namespace platform
