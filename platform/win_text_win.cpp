/*
 * Puts Shift_JIS to UTF-16 conversions around the Windows W calls for window texts, dialog
 * controls and message boxes. Setters widen their text with WideFromCp932; getters read UTF-16 and
 * pass it to CopyCp932FromWide, which narrows it through Cp932FromWide into the caller's buffer.
 * No state is kept between calls.
 */
#include "platform/win_text.h"

#include <cstring>

namespace platform {
namespace {

constexpr UINT kShiftJis = 932;

}  // namespace

// Measures first, then converts into a string of that size. The length passed excludes the NUL, so
// the result does too: the bytes 0x95 0x5C 0x61 give two units.
std::wstring WideFromCp932(const char* text) {
  // MultiByteToWideChar fails on a zero length, so empty text is answered here.
  if (text == nullptr || text[0] == 0)
    return std::wstring();
  int length = static_cast<int>(std::strlen(text));
  int wide_length = MultiByteToWideChar(kShiftJis, 0, text, length, nullptr, 0);
  if (wide_length <= 0)
    return std::wstring();
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(kShiftJis, 0, text, length, wide.data(), wide_length);
  return wide;
}

std::string Cp932FromWide(const wchar_t* text, int length, bool* all_mapped) {
  if (all_mapped)
    *all_mapped = true;
  if (text == nullptr || length <= 0)
    return std::string();
  // Without best-fit mapping a character that has no CP932 form shows up as the default
  // character and is reported, instead of silently turning into a look-alike.
  BOOL used_default = FALSE;
  BOOL* used_default_out = all_mapped ? &used_default : nullptr;
  // Only a caller that asks for the report through all_mapped turns best-fit mapping off.
  DWORD flags = all_mapped ? WC_NO_BEST_FIT_CHARS : 0;
  int narrow_length =
      WideCharToMultiByte(kShiftJis, flags, text, length, nullptr, 0, nullptr, used_default_out);
  if (narrow_length <= 0) {
    // A failed conversion counts as not mapped, unlike the empty input above.
    if (all_mapped)
      *all_mapped = false;
    return std::string();
  }
  std::string narrow(static_cast<size_t>(narrow_length), '\0');
  WideCharToMultiByte(kShiftJis, flags, text, length, narrow.data(), narrow_length, nullptr,
                      used_default_out);
  if (all_mapped)
    *all_mapped = used_default == FALSE;
  return narrow;
}

int CopyCp932FromWide(const wchar_t* text, int length, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0)
    return 0;
  std::string narrow = Cp932FromWide(text, length);
  size_t stored = narrow.size();
  // One byte is reserved for the NUL: with capacity 8, ten converted bytes leave stored at 7 and
  // the terminator in buffer[7].
  if (stored > static_cast<size_t>(capacity - 1))
    stored = static_cast<size_t>(capacity - 1);
  std::memcpy(buffer, narrow.data(), stored);
  buffer[stored] = 0;
  return static_cast<int>(stored);
}

bool SetWindowTextCp932(HWND window, const char* text) {
  return SetWindowTextW(window, WideFromCp932(text).c_str()) != FALSE;
}

int GetWindowTextCp932(HWND window, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0)
    return 0;
  buffer[0] = 0;
  // The length may be an overestimate; the copy tells how much text there really is.
  int length = GetWindowTextLengthW(window);
  if (length <= 0)
    return 0;
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(window, wide.data(), length + 1);
  return CopyCp932FromWide(wide.data(), copied, buffer, capacity);
}

bool SetDlgItemTextCp932(HWND dialog, int id, const char* text) {
  return SetDlgItemTextW(dialog, id, WideFromCp932(text).c_str()) != FALSE;
}

int GetDlgItemTextCp932(HWND dialog, int id, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0)
    return 0;
  // Cleared before the lookup, so a missing control reads as an empty string.
  buffer[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr)
    return 0;
  return GetWindowTextCp932(control, buffer, capacity);
}

int MessageBoxCp932(HWND owner, const char* text, const char* caption, UINT type) {
  // A null caption arrives as an empty string, so Windows does not substitute its default title.
  return MessageBoxW(owner, WideFromCp932(text).c_str(), WideFromCp932(caption).c_str(), type);
}

}  // namespace platform
