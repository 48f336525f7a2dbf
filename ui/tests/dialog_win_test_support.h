#pragma once
// The Wine tests of the settings dialog: the real dialog made from the real DIALOG_1 template,
// driven with the messages a user causes (clicks, typing, list choices, real drops), over a fresh
// job table in a scratch start folder. Message boxes are answered by a scripted user and the
// archiver only records its command lines; everything else is the real Windows.

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/fake_archiver.h"
#include "fakes/fake_user.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "platform/text_win.h"
#include "resources/resource.h"
#include "ui/dialog_controls_win.h"
#include "ui/settings_dialog_win.h"
#include "platform/seam.h"

namespace ui_win_test {

inline std::string Cp932(const std::wstring& text) {
  return platform::Cp932FromWide(text, platform::Unmapped::kQuestionMark);
}

// The real controls, except that help and Explorer are only recorded: a test starts no program.
class RecordingControls final : public ui::DialogControls {
 public:
  ui::DialogControls& real = ui::WindowsDialogControls();
  void SetText(WindowHandle d, int id, const char* text) override { real.SetText(d, id, text); }
  bool GetText(WindowHandle d, int id, std::string& text) override {
    return real.GetText(d, id, text);
  }
  void SetCheck(WindowHandle d, int id, bool on) override { real.SetCheck(d, id, on); }
  void Enable(WindowHandle d, int id, bool on) override { real.Enable(d, id, on); }
  void AddEntry(WindowHandle d, int id, const char* text) override { real.AddEntry(d, id, text); }
  void SelectEntry(WindowHandle d, int id, int index) override { real.SelectEntry(d, id, index); }
  int SelectedEntry(WindowHandle d, int id) override { return real.SelectedEntry(d, id); }
  void AcceptDrops(WindowHandle d, bool on) override { real.AcceptDrops(d, on); }
  void Help(WindowHandle, const char* path, ui::HelpCommand command) override {
    help.push_back(std::string(command == ui::HelpCommand::kQuit ? "quit " : "contents ") + path);
  }
  bool ExplorerRunning() override { return explorer_running; }
  bool StartExplorer() override {
    ++explorer_starts;
    return true;
  }
  void EndDialog(WindowHandle d, int result) override {
    end_results.push_back(result);
    real.EndDialog(d, result);
  }
  void PostQuit(int code) override { real.PostQuit(code); }

  std::vector<std::string> help;
  bool explorer_running = false;
  int explorer_starts = 0;
  std::vector<int> end_results;
};

using ScopedControls = platform::Scoped<&ui::UseControls>;

// A scratch folder under the Windows temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int counter = 0;
    path_ = std::wstring(temp) + L"kelvane-ui-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::wstring& path() const { return path_; }
  std::wstring Make(const std::wstring& name) const {
    std::filesystem::create_directories(path_ + L"\\" + name);
    return path_ + L"\\" + name;
  }
  std::wstring File(const std::wstring& name, const std::string& bytes = "x") const {
    std::wstring file = path_ + L"\\" + name;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return file;
  }

 private:
  std::wstring path_;
};

inline std::string ReadWhole(const std::wstring& path) {
  std::string bytes;
  HANDLE h =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return "<missing>";
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

// A drop as Explorer hands it over: a DROPFILES block with the point and the wide paths.
inline HGLOBAL MakeDrop(const std::vector<std::wstring>& paths, int x, int y) {
  size_t chars = 1;
  for (const std::wstring& p : paths)
    chars += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = {x, y};
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& p : paths) {
    std::copy(p.begin(), p.end(), names);
    names += p.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

class DialogWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobTable();
    CopyText(StartFolder, Cp932(scratch_.path()).c_str());
    settings_ = scratch_.path() + L"\\Kelvane.ini";
    CopyText(SettingsPath, Cp932(settings_).c_str());
  }
  void TearDown() override {
    if (dialog_ != nullptr)
      DestroyWindow(dialog_);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    ResetJobTable();
  }

  void Open() {
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), kSettingsDialog, nullptr,
                                 SettingsDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }
  void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  void Type(int id, const std::wstring& text) {
    SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  std::string Text(int id) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(Item(id), buffer, 1024);
    return Cp932(buffer);
  }
  bool Checked(int id) { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
  bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
  // The user picks an entry: the list selects it and tells the dialog.
  void Choose(int index) {
    SendMessageW(Item(IDC_SLOT_LIST), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDC_SLOT_LIST, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(IDC_SLOT_LIST)));
  }
  int Selected() { return static_cast<int>(SendMessageW(Item(IDC_SLOT_LIST), CB_GETCURSEL, 0, 0)); }
  void Drop(const std::vector<std::wstring>& paths, int x, int y) {
    SendMessageW(dialog_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths, x, y)), 0);
  }
  // Dispatches what is waiting, up to a quit message; true, with its code, when one came.
  bool PumpMessages(WPARAM* quit_code = nullptr) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        if (quit_code != nullptr)
          *quit_code = message.wParam;
        return true;
      }
      DispatchMessageW(&message);
    }
    return false;
  }
  std::string LastMessage() const {
    return user_.messages.empty() ? std::string() : user_.messages.back().text;
  }
  // A complete slot whose folders exist.
  void FillSlot(int i) {
    CopyText(JobTable[i].Title, "daily");
    CopyText(JobTable[i].Backup, Cp932(scratch_.Make(L"元データ")).c_str());
    CopyText(JobTable[i].Store, Cp932(scratch_.Make(L"保存先")).c_str());
    CopyText(JobTable[i].Hour, "10");
    CopyText(JobTable[i].Minute, "30");
  }

  ScratchFolder scratch_;
  std::wstring settings_;
  HWND dialog_ = nullptr;
  RecordingControls controls_;
  fakes::FakeUser user_;
  fakes::FakeArchiver archiver_;
  ScopedControls scoped_controls_{&controls_};
  fakes::ScopedUser scoped_user_{&user_};
  fakes::ScopedArchiver scoped_archiver_{&archiver_};
};

}  // namespace ui_win_test
