// The settings dialog's real controls. Every text crosses into Windows through the one CP932
// boundary of platform/text_win.h.

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "platform/text_win.h"
#include "platform/window_text_win.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_controls_win.h"

namespace ui {
namespace {

// WinHelp is gone from current Windows; take it from user32 only where it is still there.
using WinHelpFunction = BOOL(WINAPI*)(HWND, LPCWSTR, UINT, ULONG_PTR);

// Null means that user32 does not export WinHelpW, and Help then turns to the page instead.
// GetModuleHandleW adds no reference, so there is nothing to release.
WinHelpFunction FindWinHelp() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr)
    return nullptr;
  return reinterpret_cast<WinHelpFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "WinHelpW")));
}

// Holds no state: each call addresses its control afresh through the dialog handle and identifier,
// so one instance can serve any dialog.
class WindowsControls final : public DialogControls {
 public:
  void SetText(WindowHandle dialog, int id, const char* text) override {
    platform::SetDlgItemTextCp932(dialog, id, text);
  }

  // A missing control is treated like an empty one: length stays 0 and an empty view is converted.
  bool GetText(WindowHandle dialog, int id, std::string& text) override {
    HWND control = GetDlgItem(dialog, id);
    int length = control != nullptr ? GetWindowTextLengthW(control) : 0;
    // The extra unit is for the NUL that GetWindowTextW writes and counts within its limit.
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    if (length > 0)
      length = GetWindowTextW(control, wide.data(), length + 1);
    bool all_mapped = true;
    // The view ends at the count actually copied. If the length was estimated at 10 and 7 units
    // arrived, the unused NULs after them are not converted.
    text = platform::Cp932FromWide(
        std::wstring_view(wide.c_str(), length > 0 ? static_cast<size_t>(length) : 0),
        platform::Unmapped::kQuestionMark, &all_mapped);
    return all_mapped;
  }

  void SetCheck(WindowHandle dialog, int id, bool checked) override {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
  }

  void Enable(WindowHandle dialog, int id, bool enabled) override {
    HWND control = GetDlgItem(dialog, id);
    if (control != nullptr)
      EnableWindow(control, enabled ? TRUE : FALSE);
  }

  void AddEntry(WindowHandle dialog, int id, const char* text) override {
    std::wstring wide = platform::WideFromCp932(text, platform::Invalid::kReplace);
    // The message is sent, not posted, so wide outlives the list's use of the pointer.
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }

  void SelectEntry(WindowHandle dialog, int id, int index) override {
    // An index of -1 clears the selection. CB_SETCURSEL sends the dialog no selection-change
    // notification.
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }

  int SelectedEntry(WindowHandle dialog, int id) override {
    // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected, as the interface
    // promises.
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
  }

  void AcceptDrops(WindowHandle dialog, bool accept) override {
    DragAcceptFiles(dialog, accept ? TRUE : FALSE);
  }

  // Uses WinHelp when both the function and a help file exist; otherwise kContents opens the page
  // in the shell's viewer and kQuit does nothing.
  void Help(WindowHandle dialog, const char* path, HelpCommand command) override {
    std::wstring wide = platform::WideFromCp932(path, platform::Invalid::kReplace);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    // A folder of that name also has attributes, so it is ruled out separately.
    bool help_file =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    WinHelpFunction win_help = FindWinHelp();
    if (win_help != nullptr && help_file) {
      win_help(dialog, wide.c_str(), command == HelpCommand::kContents ? HELP_CONTENTS : HELP_QUIT,
               0);
      return;
    }
    // The page belongs to the user's viewer once it is open: there is nothing to close.
    if (command != HelpCommand::kContents)
      return;
    std::wstring page = HelpPagePath();
    if (!page.empty())
      ShellExecuteW(dialog, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

  bool ExplorerRunning() override { return FindWindowW(L"ExploreWClass", nullptr) != nullptr; }

  bool StartExplorer() override {
    std::wstring path = ExplorerPath();
    if (path.empty())
      return false;
    // By its full path: a bare name would be looked for in the program's and the current folder
    // first.
    std::wstring command_line = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // Without this flag wShowWindow is ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
      return false;
    // Closing the handles does not stop Explorer; keeping them would leak two handles per start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
  }

  // The leading :: is needed: an unqualified name would find this member instead of the Windows
  // function.
  void EndDialog(WindowHandle dialog, int result) override { ::EndDialog(dialog, result); }

  // WM_QUIT goes to the calling thread's queue, so this must run on the thread of the message
  // loop.
  void PostQuit(int code) override { PostQuitMessage(code); }
};

}  // namespace

std::wstring HelpPagePath() {
  // The program's folder can be deeper than MAX_PATH; the buffer grows until the name fits.
  std::wstring module(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length == 0)
      return std::wstring();
    // A name that was cut returns the full buffer size, so only a smaller length is complete.
    // Otherwise the buffer doubles, from 260 to 520 to 1040 units.
    if (length < module.size()) {
      module.resize(length);
      break;
    }
    module.resize(module.size() * 2);
  }
  size_t separator = module.rfind(L'\\');
  if (separator == std::wstring::npos)
    return std::wstring();
  // Keeps the backslash: for C:\App\a.exe the separator is at 6 and the first seven units,
  // C:\App\, stay. Whether the page exists is not checked.
  return module.substr(0, separator + 1) + kHelpPageName;
}

std::wstring ExplorerPath() {
  wchar_t folder[MAX_PATH];
  UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
  // more means that folder holds no usable path.
  if (length == 0 || length >= MAX_PATH)
    return std::wstring();
  std::wstring path(folder, length);
  // The folder ends in a backslash only when it is a drive's root.
  if (path.back() != L'\\')
    path += L'\\';
  return path + L"explorer.exe";
}

DialogControls& WindowsDialogControls() {
  // Built on the first call and shared by all callers, who must not delete it.
  static WindowsControls controls;
  return controls;
}

}  // namespace ui
