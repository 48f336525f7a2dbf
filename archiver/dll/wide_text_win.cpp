/*
 * Converts text between UTF-8, code page 932 and UTF-16, and clips code page 932 text to fixed
 * buffers. Each conversion calls Windows twice, first for the length and then to fill a string of
 * exactly that size. Empty text is answered beforehand, because the Windows functions treat a
 * length of 0 as an error.
 */
#include "archiver/dll/wide_text_win.h"

#include <windows.h>

namespace unlha32 {
namespace {

constexpr UINT kCp932 = 932;

// The flags decide how strict the conversion is: with MB_ERR_INVALID_CHARS a bad byte makes the
// measuring call return 0 and ok false, with 0 it is replaced.
std::wstring Widen(UINT code_page, DWORD flags, const std::string& text, bool* ok) {
  *ok = true;
  if (text.empty()) {
    return std::wstring();
  }
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (length <= 0) {
    *ok = false;
    return std::wstring();
  }
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
  bool ok = false;
  return Widen(CP_UTF8, 0, text, &ok);
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) {
    return std::string();
  }
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    return std::string();
  }
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// On failure wide is left empty, not holding its former value.
bool WideFromCp932(const std::string& text, std::wstring& wide) {
  bool ok = false;
  wide = Widen(kCp932, MB_ERR_INVALID_CHARS, text, &ok);
  return ok;
}

std::wstring WideFromCp932Lenient(const std::string& text) {
  bool ok = false;
  return Widen(kCp932, 0, text, &ok);
}

std::string Cp932FromWide(const std::wstring& text, bool* all_mapped) {
  if (all_mapped != nullptr) {
    *all_mapped = true;
  }
  if (text.empty()) {
    return std::string();
  }
  int size = static_cast<int>(text.size());
  BOOL used_default = FALSE;
  int length = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0, "_",
                                   &used_default);
  if (length <= 0) {
    if (all_mapped != nullptr) {
      *all_mapped = false;
    }
    return std::string();
  }
  std::string narrow(static_cast<size_t>(length), '\0');
  // Cleared so that the filling call alone decides what all_mapped reports.
  used_default = FALSE;
  WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, text.data(), size, narrow.data(), length, "_",
                      &used_default);
  if (all_mapped != nullptr && used_default) {
    *all_mapped = false;
  }
  return narrow;
}

void CopyCp932(const std::string& text, char* buffer, unsigned long capacity) {
  if (buffer == nullptr || capacity == 0) {
    return;
  }
  // Keeps one byte for the NUL. With capacity 4 the limit is 3: of two double-byte characters the
  // first fits, the second would reach 4, so 2 bytes are copied and the NUL goes to index 2.
  size_t limit = capacity - 1;
  size_t used = 0;
  while (used < text.size()) {
    size_t width = IsDBCSLeadByteEx(kCp932, static_cast<BYTE>(text[used])) ? 2 : 1;
    // The second test drops a lead byte that ends the text without its trail byte.
    if (used + width > limit || used + width > text.size()) {
      break;
    }
    used += width;
  }
  text.copy(buffer, used);
  buffer[used] = '\0';
}

}  // namespace unlha32
