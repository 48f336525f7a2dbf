// The CP932 window functions: texts reach the windows as the right UTF-16 and come back as the
// same bytes, cut where the fixed fields of the program cut them. These tests make windows and
// need a display.

#include "platform/window_text_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(Conversion, RoundTripsTextsWithBackslashTrailBytes) {
  const char text[] = "表示ソフト\\予定.txt";
  std::wstring wide = platform::WideFromCp932(text, platform::Invalid::kReplace);
  EXPECT_EQ(wide, L"表示ソフト\\予定.txt");
  bool all_mapped = false;
  EXPECT_EQ(platform::Cp932FromWide(wide, platform::Unmapped::kQuestionMark, &all_mapped), text);
  EXPECT_TRUE(all_mapped);

  platform::Cp932FromWide(L"한", platform::Unmapped::kQuestionMark, &all_mapped);
  EXPECT_FALSE(all_mapped);
  EXPECT_EQ(platform::WideFromCp932("", platform::Invalid::kReplace), L"");
  EXPECT_EQ(platform::WideFromCp932(nullptr, platform::Invalid::kReplace), L"");
}

// A hidden popup window holding one edit control with the id a dialog would give it.
class EditControlTest : public testing::Test {
 protected:
  static constexpr int kEditId = 1001;

  void SetUp() override {
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 80, 20, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit_, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND parent_ = nullptr;
  HWND edit_ = nullptr;
};

TEST_F(EditControlTest, SetTextArrivesAsUtf16AndReadsBackAsTheSameBytes) {
  ASSERT_TRUE(platform::SetDlgItemTextCp932(parent_, kEditId, "表示ソフト"));
  wchar_t wide[32] = {};
  GetWindowTextW(edit_, wide, 32);
  EXPECT_STREQ(wide, L"表示ソフト");

  char buffer[260];
  EXPECT_EQ(platform::GetDlgItemTextCp932(parent_, kEditId, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "表示ソフト");

  ASSERT_TRUE(platform::SetWindowTextCp932(parent_, "Kelvane作動中"));
  GetWindowTextW(parent_, wide, 32);
  EXPECT_STREQ(wide, L"Kelvane作動中");
  EXPECT_EQ(platform::GetWindowTextCp932(parent_, buffer, sizeof buffer), 13);
  EXPECT_STREQ(buffer, "Kelvane作動中");
}

struct CutCase {
  const char* text;
  int capacity;
  const char* expected;
};

TEST_F(EditControlTest, ReadingCutsAtCapacityLessOneBytes) {
  // The cut is by bytes, as a fixed field cuts, but never through a double-byte character: there
  // it is made one byte earlier.
  const CutCase cases[] = {
      {"abc", 10, "abc"},    {"abcdef", 4, "abc"},    {"abc", 4, "abc"},
      {"abc", 1, ""},        {"日本語", 7, "日本語"}, {"日本語", 6, "日本"},
      {"日本語", 5, "日本"}, {"ab日本", 4, "ab"},     {"", 5, ""},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.capacity));
    ASSERT_TRUE(platform::SetDlgItemTextCp932(parent_, kEditId, c.text));
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    int stored = platform::GetDlgItemTextCp932(parent_, kEditId, buffer, c.capacity);
    EXPECT_EQ(stored, static_cast<int>(std::strlen(c.expected)));
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.capacity], 'x');  // nothing written past the capacity
  }
}

TEST_F(EditControlTest, LongTextsAreReadWhole) {
  // Far longer than any field: the whole text is read before it is cut, at 258 bytes here, since
  // the 259th is the first half of a character.
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "表";
  ASSERT_TRUE(platform::SetDlgItemTextCp932(parent_, kEditId, text.c_str()));
  char buffer[260];
  EXPECT_EQ(platform::GetDlgItemTextCp932(parent_, kEditId, buffer, sizeof buffer), 258);
  EXPECT_EQ(std::string(buffer), text.substr(0, 258));
  ASSERT_TRUE(platform::SetDlgItemTextCp932(parent_, kEditId, ("a" + text).c_str()));
  EXPECT_EQ(platform::GetDlgItemTextCp932(parent_, kEditId, buffer, sizeof buffer), 259);
  EXPECT_EQ(std::string(buffer), ("a" + text).substr(0, 259));

  EXPECT_EQ(platform::GetDlgItemTextCp932(parent_, kEditId + 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

// What a watcher thread saw of a message box of this process, and which button it pressed.
struct BoxWatch {
  std::wstring caption;
  std::wstring text;
  bool found = false;
};

BOOL CALLBACK CollectStaticText(HWND child, LPARAM data) {
  wchar_t class_name[16] = {};
  GetClassNameW(child, class_name, 16);
  wchar_t text[256] = {};
  if (_wcsicmp(class_name, L"Static") == 0 && GetWindowTextW(child, text, 256) > 0) {
    *reinterpret_cast<std::wstring*>(data) = text;
  }
  return TRUE;
}

struct BoxSearch {
  DWORD process;
  HWND box;
};

BOOL CALLBACK FindOwnMessageBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<BoxSearch*>(data);
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && std::wcscmp(class_name, L"#32770") == 0 &&
      IsWindowVisible(window)) {
    search->box = window;
    return FALSE;
  }
  return TRUE;
}

// Waits for the message box, reads it as a user would see it and presses button.
void WatchAndPress(BoxWatch* watch, int button) {
  for (int tries = 0; tries < 200; ++tries) {
    BoxSearch search = {GetCurrentProcessId(), nullptr};
    EnumWindows(FindOwnMessageBox, reinterpret_cast<LPARAM>(&search));
    if (search.box != nullptr) {
      wchar_t caption[256] = {};
      GetWindowTextW(search.box, caption, 256);
      watch->caption = caption;
      EnumChildWindows(search.box, CollectStaticText, reinterpret_cast<LPARAM>(&watch->text));
      watch->found = true;
      SendMessageW(GetDlgItem(search.box, button), BM_CLICK, 0, 0);
      return;
    }
    Sleep(50);
  }
}

struct BoxCase {
  const char* text;
  const char* caption;
  UINT type;
  int button;
  const wchar_t* expected_text;
  const wchar_t* expected_caption;
};

TEST(MessageBoxCp932, ShowsJapaneseTextsAndReturnsTheButton) {
  const BoxCase cases[] = {
      {"ケルヴェインは既に起動してます", "Kelvane Message", MB_OK, IDOK,
       L"ケルヴェインは既に起動してます", L"Kelvane Message"},
      {"バックアップしますか？", "Kelvane 実行結果", MB_YESNO, IDNO, L"バックアップしますか？",
       L"Kelvane 実行結果"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.caption);
    BoxWatch watch;
    std::thread watcher(WatchAndPress, &watch, c.button);
    int result = platform::MessageBoxCp932(nullptr, c.text, c.caption, c.type);
    watcher.join();
    ASSERT_TRUE(watch.found);
    EXPECT_EQ(watch.text, c.expected_text);
    EXPECT_EQ(watch.caption, c.expected_caption);
    EXPECT_EQ(result, c.button);
  }
}

}  // namespace
