#include "platform/user.h"

#include "platform/seam.h"

namespace platform {
namespace {

// With no user installed nobody can be asked: no box is shown, and every one is answered as one
// that could not be shown.
class NoUser final : public User {
 public:
  int ShowMessage(WindowHandle, const char*, const char*, uint32_t) override { return kAnswerNone; }
  void SetMainCaption(const char*) override {}
};

User& NoUserPart() {
  static NoUser user;
  return user;
}

constinit Seam<User> user_seam(NoUserPart);

}  // namespace

User& CurrentUser() {
  return user_seam.Current();
}

User* UseUser(User* user) {
  return user_seam.Use(user);
}

}  // namespace platform
