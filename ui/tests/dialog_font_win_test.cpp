// The settings dialog's font as the screen draws it: "ＭＳ Ｐゴシック" is proportional, and every
// label, check box and radio button of DIALOG_1 shows its whole text in the width its template
// gives it. Where the font is missing (Wine), the prefix's stand-in must be proportional too: a
// fixed-pitch one cuts 保存名 to 保存 and 開始時間 to 開始時.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "resources/resource.h"

namespace {

INT_PTR CALLBACK InertProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// The widest line of text in font, in pixels.
int WidestLine(HDC dc, const std::wstring& text) {
  int widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos)
      end = text.size();
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(end - start), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
    start = end + 1;
  }
  return widest;
}

class DialogFontTest : public testing::Test {
 protected:
  void SetUp() override {
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), kSettingsDialog, nullptr, InertProc, 0);
    ASSERT_NE(dialog_, nullptr);
    dc_ = GetDC(dialog_);
    previous_ =
        SelectObject(dc_, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog_, WM_GETFONT, 0, 0)));
  }
  void TearDown() override {
    if (dc_ != nullptr) {
      SelectObject(dc_, previous_);
      ReleaseDC(dialog_, dc_);
    }
    if (dialog_ != nullptr)
      DestroyWindow(dialog_);
  }

  HWND dialog_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST_F(DialogFontTest, TheDialogFontIsProportional) {
  SIZE narrow = {};
  SIZE wide = {};
  GetTextExtentPoint32W(dc_, L"iiiiiiiiii", 10, &narrow);
  GetTextExtentPoint32W(dc_, L"WWWWWWWWWW", 10, &wide);
  EXPECT_LT(narrow.cx * 2, wide.cx);
}

TEST_F(DialogFontTest, EveryLabelShowsItsWholeText) {
  // A check box or radio button draws its box and a gap before the text.
  const int box = GetSystemMetrics(SM_CXMENUCHECK) + 4;
  int checked = 0;
  for (HWND control = GetWindow(dialog_, GW_CHILD); control != nullptr;
       control = GetWindow(control, GW_HWNDNEXT)) {
    wchar_t class_name[32] = {};
    GetClassNameW(control, class_name, 32);
    std::wstring name = class_name;
    LONG style = GetWindowLongW(control, GWL_STYLE);
    std::wstring text = WindowText(control);
    if (text.empty())
      continue;
    int room = 0;
    RECT client = {};
    GetClientRect(control, &client);
    if (_wcsicmp(name.c_str(), L"Static") == 0) {
      LONG type = style & SS_TYPEMASK;
      if (type != SS_LEFT && type != SS_CENTER && type != SS_LEFTNOWORDWRAP)
        continue;
      room = client.right;
    } else if (_wcsicmp(name.c_str(), L"Button") == 0) {
      LONG type = style & BS_TYPEMASK;
      if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_RADIOBUTTON &&
          type != BS_AUTORADIOBUTTON)
        continue;
      room = client.right - box;
    } else {
      continue;
    }
    ++checked;
    int needed = WidestLine(dc_, text);
    std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr,
                                                             0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    EXPECT_LE(needed, room) << utf8.c_str();
  }
  EXPECT_GE(checked, 20);
}

}  // namespace
