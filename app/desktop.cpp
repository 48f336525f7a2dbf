#include "app/desktop.h"

// The platform's own desktop: desktop_win.cpp on Windows, a silent stand-in natively.
Desktop& DefaultDesktop();

namespace {
Desktop* current = nullptr;
}  // namespace

Desktop& CurrentDesktop() {
  return current != nullptr ? *current : DefaultDesktop();
}

Desktop* UseDesktop(Desktop* desktop) {
  Desktop* previous = current != nullptr ? current : &DefaultDesktop();
  current = desktop;
  return previous;
}
