/*
 * Lets callers set and read window and dialog texts in Shift_JIS while Windows sees only UTF-16.
 * Setters and the message box widen a temporary that lives until the Windows call returns; getters
 * fetch the wide text, then narrow it into the caller's buffer.
 */
#include "platform/window_text_win.h"

#include <string>

namespace platform {

bool SetWindowTextCp932(HWND window, const char* text) {
  return SetWindowTextW(window, WideFromCp932(text, Invalid::kReplace).c_str()) != FALSE;
}

int GetWindowTextCp932(HWND window, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0)
    return 0;
  // Cleared first, so the early returns below leave an empty string.
  buffer[0] = 0;
  // The length may be an overestimate; the copy tells how much text there really is.
  int length = GetWindowTextLengthW(window);
  if (length <= 0)
    return 0;
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(window, wide.data(), length + 1);
  // Keeps a non-positive count away from the size_t cast below.
  if (copied <= 0)
    return 0;
  return CopyCp932FromWide(std::wstring_view(wide.data(), static_cast<size_t>(copied)),
                           Unmapped::kQuestionMark, buffer, capacity);
}

bool SetDlgItemTextCp932(HWND dialog, int id, const char* text) {
  return SetDlgItemTextW(dialog, id, WideFromCp932(text, Invalid::kReplace).c_str()) != FALSE;
}

int GetDlgItemTextCp932(HWND dialog, int id, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0)
    return 0;
  buffer[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr)
    return 0;
  // The window getter repeats the buffer checks and does the cutting.
  return GetWindowTextCp932(control, buffer, capacity);
}

int MessageBoxCp932(HWND owner, const char* text, const char* caption, UINT type) {
  return MessageBoxW(owner, WideFromCp932(text, Invalid::kReplace).c_str(),
                     WideFromCp932(caption, Invalid::kReplace).c_str(), type);
}

}  // namespace platform
