#pragma once
// The former name of platform/window_text_win.h, and the former spellings of the conversions, kept
// so that code written against them still builds. New code includes platform/window_text_win.h
// (window texts) or platform/text_win.h (conversions) and names its rules at every call. The
// former spellings have fixed rules: bytes that are no Shift_JIS are replaced (lenient, as they
// always were); a character without a Shift_JIS form becomes "?", never a best-fit look-alike; a
// cut never keeps half of a double-byte character.

#include <string>
#include <string_view>

#include "platform/text_win.h"
#include "platform/window_text_win.h"

namespace platform {

// The UTF-16 form of a NUL-terminated Shift_JIS text, leniently; null is empty.
inline std::wstring WideFromCp932(const char* text) {
  return WideFromCp932(text, Invalid::kReplace);
}

// The Shift_JIS form of length UTF-16 units of text; see Cp932FromWide in platform/text_win.h.
inline std::string Cp932FromWide(const wchar_t* text, int length, bool* all_mapped = nullptr) {
  if (text == nullptr || length <= 0) {
    if (all_mapped != nullptr)
      *all_mapped = true;
    return std::string();
  }
  return Cp932FromWide(std::wstring_view(text, static_cast<size_t>(length)),
                       Unmapped::kQuestionMark, all_mapped);
}

// Into a fixed field of capacity bytes; see CopyCp932FromWide in platform/text_win.h.
inline int CopyCp932FromWide(const wchar_t* text, int length, char* buffer, int capacity) {
  std::wstring_view view;
  if (text != nullptr && length > 0)
    view = std::wstring_view(text, static_cast<size_t>(length));
  return CopyCp932FromWide(view, Unmapped::kQuestionMark, buffer, capacity);
}

}  // namespace platform
