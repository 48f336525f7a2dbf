#include "platform/user.h"

namespace platform {

// The platform's own user: real message boxes on Windows, a silent stand-in natively.
User& DefaultUser();

namespace {
User* current = nullptr;
}  // namespace

User& CurrentUser() {
  return current != nullptr ? *current : DefaultUser();
}

User* UseUser(User* user) {
  User* previous = current != nullptr ? current : &DefaultUser();
  current = user;
  return previous;
}

}  // namespace platform
