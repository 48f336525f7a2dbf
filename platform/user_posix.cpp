// Natively there is nobody to ask: every box is answered with its first button, and captions go
// nowhere. Tests that care install their own user.

#include "platform/user.h"

namespace platform {
namespace {

class SilentUser final : public User {
 public:
  int ShowMessage(WindowHandle, const char*, const char*, uint32_t buttons) override {
    switch (buttons & 0x0F) {
      case kButtonsYesNo:
      case kButtonsYesNoCancel:
        return kAnswerYes;
      default:
        return kAnswerOk;
    }
  }
  void SetMainCaption(const char*) override {}
};

}  // namespace

User& DefaultUser() {
  static SilentUser user;
  return user;
}

void SetMainCaptionWindow(WindowHandle) {}

}  // namespace platform
