// The button "？" without a help file: the real controls ask the shell to open the help page beside
// the program. For the time of the test the class of ".html" is one whose open command notes the
// file it was given, so that the shell follows a real association and no viewer starts.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fakes/temp_folder_win.h"
#include "platform/text_win.h"
#include "ui/dialog_controls_win.h"

namespace {

constexpr const wchar_t* kHtml = L".html";
constexpr const wchar_t* kProbeClass = L"KelvaneHelpProbe";

bool SetDefault(const std::wstring& key, const std::wstring& value) {
  return RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The class of ".html" as it was (or its absence) is put back when the object goes.
class HtmlClassProbe {
 public:
  explicit HtmlClassProbe(const std::wstring& note) {
    wchar_t before[256] = {};
    DWORD size = sizeof before;
    had_class_ = RegGetValueW(HKEY_CLASSES_ROOT, kHtml, nullptr, RRF_RT_REG_SZ, nullptr, before,
                              &size) == ERROR_SUCCESS;
    before_ = before;
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(system) + L"\\cmd.exe\" /c echo %1>\"" + note + L"\"";
    ready_ = SetDefault(std::wstring(kProbeClass) + L"\\shell\\open\\command", command) &&
             SetDefault(kHtml, kProbeClass);
  }
  ~HtmlClassProbe() {
    if (had_class_)
      SetDefault(kHtml, before_);
    else
      RegDeleteTreeW(HKEY_CLASSES_ROOT, kHtml);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProbeClass);
  }
  HtmlClassProbe(const HtmlClassProbe&) = delete;
  HtmlClassProbe& operator=(const HtmlClassProbe&) = delete;

  bool ready() const { return ready_; }

 private:
  bool had_class_ = false;
  std::wstring before_;
  bool ready_ = false;
};

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, length);
  return text.substr(0, text.rfind(L'\\') + 1);
}

TEST(HelpPage, LiesBesideTheProgram) {
  std::wstring page = ui::HelpPagePath();
  EXPECT_EQ(page, ProgramFolder() + L"kelvane-help.html");
  DWORD attributes = GetFileAttributesW(page.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the build copies it beside the program";
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(HelpPage, WithoutAHelpFileTheShellOpensThePage) {
  fakes::WindowsTempFolder scratch;
  ASSERT_TRUE(scratch.created());
  std::wstring note = scratch.Wide(L"opened.txt");
  HtmlClassProbe probe(note);
  ASSERT_TRUE(probe.ready());

  std::string missing_help_file = scratch.Narrow("KELVANE.HLP");
  ui::WindowsDialogControls().Help(nullptr, missing_help_file.c_str(), ui::HelpCommand::kContents);
  std::string opened;
  for (int i = 0; i < 300 && opened.find("\r\n") == std::string::npos; ++i) {
    Sleep(100);
    opened = fakes::ReadBytes(note);
  }
  ASSERT_NE(opened.find("\r\n"), std::string::npos) << "no viewer was started within 30 s";
  opened.erase(opened.find_last_not_of(" \r\n") + 1);
  if (opened.size() >= 2 && opened.front() == '"' && opened.back() == '"')
    opened = opened.substr(1, opened.size() - 2);
  std::wstring page = ui::HelpPagePath();
  EXPECT_EQ(opened, platform::Cp932FromWide(page, platform::Unmapped::kQuestionMark));
}

}  // namespace
