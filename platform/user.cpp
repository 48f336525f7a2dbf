#include "platform/user.h"

#include "platform/seam.h"

namespace platform {

// The platform's own user: real message boxes on Windows, a silent stand-in natively.
User& DefaultUser();

namespace {
constinit Seam<User> user_seam(DefaultUser);
}  // namespace

User& CurrentUser() {
  return user_seam.Current();
}

User* UseUser(User* user) {
  return user_seam.Use(user);
}

}  // namespace platform
