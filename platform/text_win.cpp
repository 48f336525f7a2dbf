// The only calls of MultiByteToWideChar and WideCharToMultiByte in the program and the DLL.

#include "platform/text_win.h"

#include <windows.h>

#include "platform/shift_jis.h"

namespace platform {
namespace {

// Converts between UTF-16 and the two byte encodings by asking Windows twice: once with no output
// buffer to learn the length, then again to fill a string of that size. Both decoders go through
// Widen and differ only in code page, while each encoder makes its own pair of calls. The bounded
// copy encodes the whole text first and leaves the cut to CopyShiftJis. No state is kept between
// calls.
constexpr UINT kCp932 = 932;

bool Widen(UINT code_page, std::string_view text, Invalid invalid, std::wstring& wide) {
  wide.clear();
  // Windows treats a zero length as an error, so an empty text must succeed here or it would look
  // refused.
  if (text.empty())
    return true;
  // With the strict flag the sizing call itself returns 0 for invalid bytes, so refusal happens
  // before anything is allocated.
  DWORD flags = invalid == Invalid::kRefuse ? MB_ERR_INVALID_CHARS : 0;
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (length <= 0)
    return false;
  wide.resize(static_cast<size_t>(length));
  if (MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), length) != length) {
    // Keeps the rule that false comes with an empty wide, not a partly filled one.
    wide.clear();
    return false;
  }
  return true;
}

}  // namespace

bool WideFromCp932(std::string_view text, Invalid invalid, std::wstring& wide) {
  return Widen(kCp932, text, invalid, wide);
}

// Drops the result, so a refused text looks like an empty one; callers that must tell them apart
// need the bool form.
std::wstring WideFromCp932(std::string_view text, Invalid invalid) {
  std::wstring wide;
  Widen(kCp932, text, invalid, wide);
  return wide;
}

std::wstring WideFromCp932(const char* text, Invalid invalid) {
  // The null test comes first because a string_view built from a null pointer is undefined.
  return text == nullptr ? std::wstring() : WideFromCp932(std::string_view(text), invalid);
}

bool WideFromUtf8(std::string_view text, Invalid invalid, std::wstring& wide) {
  return Widen(CP_UTF8, text, invalid, wide);
}

std::wstring WideFromUtf8(std::string_view text, Invalid invalid) {
  std::wstring wide;
  Widen(CP_UTF8, text, invalid, wide);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text, Invalid invalid) {
  if (text.empty())
    return std::string();
  DWORD flags = invalid == Invalid::kRefuse ? WC_ERR_INVALID_CHARS : 0;
  int size = static_cast<int>(text.size());
  // For UTF-8 both replacement arguments must be null, or Windows fails the call.
  int length = WideCharToMultiByte(CP_UTF8, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    return std::string();
  std::string narrow(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, flags, text.data(), size, narrow.data(), length, nullptr,
                          nullptr) != length)
    return std::string();
  return narrow;
}

std::string Cp932FromWide(std::wstring_view text, Unmapped unmapped, bool* all_mapped) {
  if (all_mapped != nullptr)
    *all_mapped = true;
  if (text.empty())
    return std::string();
  // Without best-fit mapping a character with no form of its own becomes the replacement and is
  // reported, instead of silently turning into a look-alike.
  const char replacement[2] = {static_cast<char>(unmapped), 0};
  int size = static_cast<int>(text.size());
  BOOL used_default = FALSE;
  int length = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                   replacement, &used_default);
  if (length <= 0) {
    if (all_mapped != nullptr)
      *all_mapped = false;
    return std::string();
  }
  std::string narrow(static_cast<size_t>(length), '\0');
  // Cleared so that the report rests on the filling call alone.
  used_default = FALSE;
  WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, text.data(), size, narrow.data(), length,
                      replacement, &used_default);
  if (all_mapped != nullptr && used_default)
    *all_mapped = false;
  return narrow;
}

int CopyCp932FromWide(std::wstring_view text, Unmapped unmapped, char* buffer, int capacity) {
  // Also keeps a negative capacity from becoming a huge size_t in the cast below.
  if (buffer == nullptr || capacity <= 0)
    return 0;
  std::string narrow = Cp932FromWide(text, unmapped);
  // With "表ソ" and capacity 4, narrow holds 4 bytes and 3 may be stored; the third would be half of
  // ソ, so 2 are kept.
  return static_cast<int>(CopyShiftJis(narrow, buffer, static_cast<size_t>(capacity)));
}

}  // namespace platform
