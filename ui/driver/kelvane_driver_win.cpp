// kelvane_driver: drives a running Kelvane from another process, as a user at the taskbar and the
// keyboard would, for the end-to-end test and the screenshot script. One command per call:
//   wait-main [seconds]        wait for the main window; print "ok"
//   main                       print "<iconic 0|1> <caption>" of the main window
//   restore                    a taskbar click: post SC_RESTORE; wait for the settings dialog
//   set <id> <text>            type text into a control of the dialog (WM_SETTEXT)
//   get <id>                   print a control's text
//   click <id>                 click a control of the dialog (posted, so a message box may open)
//   answer <caption> <button>  wait for a message box with that caption, print its text, press
//                              the button (an id: 1 OK, 6 Yes, 7 No)
//   wait-gone [seconds]        wait until neither the dialog nor the main window exists
//   rect                       print the dialog's screen rectangle "left top right bottom"
// Texts are UTF-8 on the command line and on output. The exit status is 0 on success.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/text_win.h"
#include "resources/resource.h"

namespace {

constexpr const wchar_t* kMainClass = L"KelvaneMainWClass";
constexpr const wchar_t* kDialogCaption = L"Kelvane Ver" PROGRAM_VERSION_TEXT;

void Print(const std::wstring& text) {
  std::string bytes = platform::Utf8FromWide(text, platform::Invalid::kReplace);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[2048] = {};
  // WM_GETTEXT is carried across processes; GetWindowText would not ask the other process.
  SendMessageW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

HWND WaitFor(const wchar_t* window_class, const wchar_t* title, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    HWND window = FindWindowW(window_class, title);
    if (window != nullptr)
      return window;
    Sleep(100);
  }
  return nullptr;
}

HWND Dialog() {
  return WaitFor(L"#32770", kDialogCaption, 10);
}

int Fail(const wchar_t* what) {
  Print(std::wstring(L"failed: ") + what);
  return 1;
}

int Run(int argc, wchar_t** argv) {
  if (argc < 2)
    return Fail(L"no command");
  std::wstring command = argv[1];
  int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
  if (command == L"wait-main") {
    if (WaitFor(kMainClass, nullptr, seconds) == nullptr)
      return Fail(L"no main window");
    Print(L"ok");
    return 0;
  }
  if (command == L"main") {
    HWND main = FindWindowW(kMainClass, nullptr);
    if (main == nullptr)
      return Fail(L"no main window");
    Print(std::to_wstring(IsIconic(main) ? 1 : 0) + L" " + TextOf(main));
    return 0;
  }
  if (command == L"restore") {
    HWND main = FindWindowW(kMainClass, nullptr);
    if (main == nullptr)
      return Fail(L"no main window");
    PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (Dialog() == nullptr)
      return Fail(L"no dialog");
    Print(L"ok");
    return 0;
  }
  if (command == L"wait-gone") {
    for (int i = 0; i < seconds * 10; ++i) {
      if (FindWindowW(kMainClass, nullptr) == nullptr &&
          FindWindowW(L"#32770", kDialogCaption) == nullptr) {
        Print(L"ok");
        return 0;
      }
      Sleep(100);
    }
    return Fail(L"still there");
  }
  if (command == L"answer" && argc > 3) {
    HWND box = WaitFor(L"#32770", argv[2], 120);
    if (box == nullptr)
      return Fail(L"no message box");
    Print(TextOf(GetDlgItem(box, 0xFFFF)));
    PostMessageW(GetDlgItem(box, _wtoi(argv[3])), BM_CLICK, 0, 0);
    return 0;
  }
  HWND dialog = Dialog();
  if (dialog == nullptr)
    return Fail(L"no dialog");
  if (command == L"rect") {
    RECT r;
    GetWindowRect(dialog, &r);
    Print(std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
          std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom));
    return 0;
  }
  if (argc < 3)
    return Fail(L"no control id");
  HWND control = GetDlgItem(dialog, _wtoi(argv[2]));
  if (control == nullptr)
    return Fail(L"no such control");
  if (command == L"set" && argc > 3) {
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
    return 0;
  }
  if (command == L"get") {
    Print(TextOf(control));
    return 0;
  }
  if (command == L"click") {
    PostMessageW(control, BM_CLICK, 0, 0);
    return 0;
  }
  return Fail(L"unknown command");
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int status = Run(argc, argv);
  LocalFree(argv);
  return status;
}
