// The resources as the program loads them, and the splash window closing by itself. This test
// executable carries kelvane.rc, so the templates are the real ones. It needs a display.

#include "app/startup_win.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HWND FindStatic(HWND dialog, DWORD type) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == type)
      return child;
  }
  return nullptr;
}

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) noexcept {
  return message == WM_INITDIALOG;
}

class SplashTemplateTest : public testing::Test {
 protected:
  void SetUp() override {
    // Created modeless with a procedure that does nothing, to look at it at leisure.
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), kSplashDialog, nullptr, QuietProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override { DestroyWindow(dialog_); }

  HWND dialog_ = nullptr;
};

TEST_F(SplashTemplateTest, IsACaptionlessPopupWithTheJapaneseFont) {
  LONG style = GetWindowLongW(dialog_, GWL_STYLE);
  EXPECT_NE(style & WS_POPUP, 0);
  EXPECT_NE(style & DS_MODALFRAME, 0);
  EXPECT_NE(style & WS_CAPTION, WS_CAPTION);  // no title bar

  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW face = {};
  ASSERT_NE(GetObjectW(font, sizeof face, &face), 0);
  // The face name comes from a UTF-8 script; it must arrive as these UTF-16 characters.
  EXPECT_STREQ(face.lfFaceName, L"ＭＳ ゴシック");
}

TEST_F(SplashTemplateTest, HoldsTheSunkenTextAndTheIcon) {
  HWND text = FindStatic(dialog_, SS_LEFT);
  ASSERT_NE(text, nullptr);
  wchar_t buffer[32] = {};
  GetWindowTextW(text, buffer, 32);
  EXPECT_STREQ(buffer, L"KelvaneMain");
  EXPECT_NE(GetWindowLongW(text, GWL_STYLE) & SS_SUNKEN, 0);

  // The text sits at 16, 6 and is 45 by 10 dialog units.
  RECT expected = {16, 6, 16 + 45, 6 + 10};
  MapDialogRect(dialog_, &expected);
  RECT actual;
  GetWindowRect(text, &actual);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&actual), 2);
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);

  HWND icon = FindStatic(dialog_, SS_ICON);
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
}

TEST(Resources, MenuHasTheExitPopupAndTheEmptyEntry) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), kMainMenu);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  wchar_t text[16] = {};
  GetMenuStringW(menu, 0, text, 16, MF_BYPOSITION);
  EXPECT_STREQ(text, L"Exit");
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(GetMenuItemCount(popup), 1);
  EXPECT_EQ(GetMenuItemID(popup, 0), static_cast<UINT>(MENU_END));
  GetMenuStringW(popup, 0, text, 16, MF_BYPOSITION);
  EXPECT_STREQ(text, L"End");
  EXPECT_EQ(GetMenuItemID(menu, 1), static_cast<UINT>(MENU_BLANK));
  DestroyMenu(menu);
}

TEST(Resources, IconLoadsInEverySize) {
  for (int size : {16, 32, 48}) {
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), kProgramIcon, IMAGE_ICON, size, size, 0);
    EXPECT_NE(icon, nullptr) << size;
    if (icon)
      DestroyIcon(static_cast<HICON>(icon));
  }
}

TEST(Resources, VersionNamesTheProductAndVersion) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  ASSERT_NE(found, nullptr);
  const void* data = LockResource(LoadResource(nullptr, found));
  ASSERT_NE(data, nullptr);
  // VerQueryValueW wants a writable copy.
  std::string copy(static_cast<const char*>(data), SizeofResource(nullptr, found));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 21u);
  for (const wchar_t* key : {L"\\StringFileInfo\\041104B0\\ProductName",
                             L"\\StringFileInfo\\041104B0\\ProductVersion"}) {
    ASSERT_TRUE(VerQueryValueW(copy.data(), key, &value, &length)) << key;
    std::wstring text(static_cast<const wchar_t*>(value));
    EXPECT_TRUE(text == L"Kelvane" || text == L"1.21") << key;
  }
}

TEST(Resources, ManifestAsksForCommonControlsSixWithoutElevation) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                   SizeofResource(nullptr, found));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(text.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"), std::string::npos);  // 10 and 11
}

// The splash's own procedure behind one that notes the timer messages it gets.
HWND splash_seen = nullptr;
std::vector<WPARAM> splash_timers;

INT_PTR CALLBACK WatchedSplashProc(HWND dialog, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
  if (message == WM_INITDIALOG)
    splash_seen = dialog;
  if (message == WM_TIMER)
    splash_timers.push_back(wparam);
  return SplashProc(dialog, message, wparam, lparam);
}

TEST(Splash, StartsTimer203OnItselfAndClosesAtItsFirstTick) {
  Instance = GetModuleHandleW(nullptr);
  splash_seen = nullptr;
  splash_timers.clear();
  EXPECT_EQ(DialogBoxParamW(Instance, kSplashDialog, nullptr, WatchedSplashProc, 0), 0);
  EXPECT_NE(splash_seen, nullptr);
  EXPECT_FALSE(IsWindow(splash_seen));  // closed by the timer's message
  EXPECT_EQ(splash_timers, std::vector<WPARAM>{203});
}

TEST(Splash, AWindowThatTakesNoTimerIsNotLeftWaitingForOne) {
  // A window of another process takes no timer from this one: SetTimer fails there as it would
  // for a splash that cannot have its timer, and the procedure asks the window to close at once
  // instead of waiting for a tick that never comes (the desktop window is no dialog: it stays).
  HWND other = GetDesktopWindow();
  DWORD owner = 0;
  GetWindowThreadProcessId(other, &owner);
  ASSERT_NE(owner, GetCurrentProcessId());
  EXPECT_EQ(SplashProc(other, WM_INITDIALOG, 0, 0), TRUE);
  EXPECT_FALSE(KillTimer(other, 203));
  EXPECT_TRUE(IsWindow(other));
}

TEST(Splash, ClosesByItselfWithResultZero) {
  Instance = GetModuleHandleW(nullptr);
  // The splash ends through its own timer; a hang would be caught by the test's time limit.
  EXPECT_EQ(DialogBoxParamW(Instance, kSplashDialog, nullptr, SplashProc, 0), 0);
}

}  // namespace
