#include "app/desktop.h"

#include "platform/seam.h"

// The platform's own desktop: desktop_win.cpp on Windows, a silent stand-in natively.
Desktop& DefaultDesktop();

namespace {
constinit platform::Seam<Desktop> desktop_seam(DefaultDesktop);
}  // namespace

Desktop& CurrentDesktop() {
  return desktop_seam.Current();
}

Desktop* UseDesktop(Desktop* desktop) {
  return desktop_seam.Use(desktop);
}
