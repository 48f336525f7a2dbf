#pragma once
// A user who answers message boxes from a script and remembers everything shown to them.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/user.h"
#include "platform/seam.h"

namespace fakes {

struct ShownMessage {
  WindowHandle owner;
  std::string text;  // Shift_JIS bytes, as the program passed them
  std::string caption;
  uint32_t buttons;
};

class FakeUser final : public platform::User {
 public:
  int ShowMessage(WindowHandle owner, const char* text, const char* caption,
                  uint32_t buttons) override {
    messages.push_back({owner, text, caption, buttons});
    if (on_message)
      on_message();
    if (!answers.empty()) {
      int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    switch (buttons & 0x0F) {
      case platform::kButtonsYesNo:
      case platform::kButtonsYesNoCancel:
        return default_yes_answer;
      case platform::kButtonsOkCancel:
        return default_ok_cancel_answer;
      default:
        return platform::kAnswerOk;
    }
  }

  void SetMainCaption(const char* text) override { captions.push_back(text); }

  std::string LastCaption() const { return captions.empty() ? std::string() : captions.back(); }

  std::vector<ShownMessage> messages;
  std::vector<std::string> captions;
  std::deque<int> answers;  // taken first, in order
  int default_yes_answer = platform::kAnswerYes;
  int default_ok_cancel_answer = platform::kAnswerOk;
  std::function<void()> on_message;  // runs while a box is "open", as its message loop would
};

// Installs a user for the lifetime of a test.
using ScopedUser = platform::Scoped<&platform::UseUser>;

}  // namespace fakes
