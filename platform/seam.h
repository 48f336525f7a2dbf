#pragma once
// How every replaceable part of the program is installed: one Seam per interface holds the part
// in use, and a test installs its own fake for a scope with Scoped. One rule for all of them:
// installing null puts the default back, and Use returns the part it replaces (the default when
// nothing was installed), so handing that back to Use restores exactly what was there.
// The default comes from a function so that a default built on first use (the Windows message
// boxes, the real controls) is never touched before a test asks for it.

#include <type_traits>

namespace platform {

template <typename Interface>
class Seam {
 public:
  using DefaultPart = Interface& (*)();

  explicit constexpr Seam(DefaultPart default_part) : default_part_(default_part) {}

  Interface& Current() const { return installed_ != nullptr ? *installed_ : default_part_(); }

  Interface* Use(Interface* part) {
    Interface* previous = &Current();
    installed_ = part;
    return previous;
  }

 private:
  DefaultPart default_part_;
  Interface* installed_ = nullptr;
};

// Installs part through the seam's Use function for the life of the object, then puts back the
// one it replaced: platform::Scoped<&platform::UseClock> clock_in_use(&fake_clock);
template <auto UseFunction>
class Scoped {
 public:
  using Interface = std::remove_pointer_t<decltype(UseFunction(nullptr))>;

  explicit Scoped(Interface* part) : previous_(UseFunction(part)) {}
  ~Scoped() { UseFunction(previous_); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  Interface* previous_;
};

}  // namespace platform
