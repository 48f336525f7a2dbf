// The program under Wine, driven from outside as a user would: a job due in the next minute is
// backed up, a second start is refused, and a shutdown with a marked job runs that job first. It
// runs as kelvane_logging.exe, kelvane.exe built with a desktop whose requests to end the session
// go to end-session.log in its start folder instead of ending the Wine session that other tests
// share.
//
// Everything happens in program-run/ below the current folder. The source, its subfolder and the
// store have Japanese names whose last byte in Shift_JIS is 0x5C, as a backslash is. The first
// backup leaves copies of its archive and report in program-first.lzh and .rst; the ctest steps
// after this test check both archives with lhasa.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/tests/footprint_win.h"
#include "fakes/temp_folder_win.h"

namespace {

constexpr const wchar_t* kTitle = L"定時バックアップ";
// "ソ" is 0x83 0x5C and "表" 0x95 0x5C in Shift_JIS.
constexpr const wchar_t* kSource = L"資料ソ";
constexpr const wchar_t* kSubfolder = L"表";
constexpr const wchar_t* kStore = L"保管ソ";

std::wstring Here() {
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  return folder;
}

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text = path;
  return text.substr(0, text.rfind(L'\\') + 1) + L"kelvane_logging.exe";
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Cp932(const std::wstring& text) {
  int length = WideCharToMultiByte(932, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(932, 0, text.c_str(), -1, bytes.data(), length, nullptr, nullptr);
  bytes.resize(static_cast<size_t>(length - 1));
  return bytes;
}

void WriteCp932(const std::wstring& path, const std::wstring& text) {
  ASSERT_TRUE(fakes::WriteBytes(path, Cp932(text))) << Cp932(path);
}

std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// One start of the program in the run folder.
class Program {
 public:
  explicit Program(const std::wstring& folder) {
    std::wstring command = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.c_str(), &startup, &info_) != 0;
  }
  ~Program() {
    if (started_) {
      if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info_.hProcess, 99);
      CloseHandle(info_.hThread);
      CloseHandle(info_.hProcess);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return started_; }
  HANDLE process() const { return info_.hProcess; }
  DWORD id() const { return info_.dwProcessId; }

  // The exit code, or STILL_ACTIVE when it has not ended within milliseconds.
  DWORD WaitForExit(DWORD milliseconds) {
    WaitForSingleObject(info_.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

  // This process's main window, waited for up to seconds.
  HWND WaitForMainWindow(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      for (HWND w = FindWindowExW(nullptr, nullptr, L"KelvaneMainWClass", nullptr); w;
           w = FindWindowExW(nullptr, w, L"KelvaneMainWClass", nullptr)) {
        DWORD owner_id = 0;
        GetWindowThreadProcessId(w, &owner_id);
        if (owner_id == id())
          return w;
      }
      Sleep(100);
    }
    return nullptr;
  }

  // The dialogs of this process titled title.
  std::vector<HWND> DialogsTitled(const std::wstring& title) {
    std::vector<HWND> found;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
      DWORD owner_id = 0;
      GetWindowThreadProcessId(w, &owner_id);
      if (owner_id == id() && WindowText(w) == title)
        found.push_back(w);
    }
    return found;
  }

  // A message box of this process whose text is text, waited for up to seconds.
  HWND WaitForMessageBox(const std::wstring& text, int seconds) {
    for (int i = 0; i <= seconds * 10; ++i) {
      for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w;
           w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
        DWORD owner_id = 0;
        GetWindowThreadProcessId(w, &owner_id);
        if (owner_id != id())
          continue;
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
          if (WindowText(c) == text)
            return w;
        }
      }
      if (i < seconds * 10)
        Sleep(100);
    }
    return nullptr;
  }

 private:
  PROCESS_INFORMATION info_ = {};
  bool started_ = false;
};

void Press(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// A click on the taskbar button of window: the settings dialog of program, waited for.
HWND OpenDialog(Program& program, HWND window) {
  PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  std::vector<HWND> dialogs;
  for (int i = 0; i < 100 && dialogs.empty(); ++i) {
    Sleep(100);
    dialogs = program.DialogsTitled(L"Kelvane Ver1.21");
  }
  return dialogs.size() == 1 ? dialogs[0] : nullptr;
}

// The started program's dialog, opened once its main window is there, with comment typed into the
// comment field (1006) and not saved yet; null when either did not come.
HWND OpenDialogWithComment(Program& program, const wchar_t* comment) {
  HWND window = program.WaitForMainWindow(20);
  HWND dialog = window != nullptr ? OpenDialog(program, window) : nullptr;
  if (dialog != nullptr)
    SendMessageW(GetDlgItem(dialog, 1006), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(comment));
  return dialog;
}

// What the system does at a shutdown: wineboot asks every window whether the session may end.
class EndSession {
 public:
  EndSession() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    wchar_t command[] = L"wineboot.exe --end-session";
    started_ = CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info_) != 0;
  }
  ~EndSession() {
    if (started_) {
      CloseHandle(info_.hThread);
      CloseHandle(info_.hProcess);
    }
  }
  EndSession(const EndSession&) = delete;
  EndSession& operator=(const EndSession&) = delete;
  bool started() const { return started_; }
  // wineboot's exit code: 0 when the session ended, not 0 when a window refused.
  DWORD Finish() {
    WaitForSingleObject(info_.hProcess, 30000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_ = {};
  bool started_ = false;
};

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Exists(ProgramPath())) << "kelvane_logging.exe beside the test";
    run_ = Here() + L"\\program-run";
    fakes::RemoveTree(run_);
    CreateDirectoryW(run_.c_str(), nullptr);
    source_ = run_ + L"\\" + kSource;
    store_ = run_ + L"\\" + kStore;
    CreateDirectoryW(source_.c_str(), nullptr);
    CreateDirectoryW((source_ + L"\\" + kSubfolder).c_str(), nullptr);
    CreateDirectoryW(store_.c_str(), nullptr);
    WriteCp932(source_ + L"\\memo.txt", L"議事録 minutes\r\n");
    WriteCp932(source_ + L"\\" + kSubfolder + L"\\data.csv", L"1,2,3\r\n4,5,6\r\n");
    WriteCp932(source_ + L"\\" + kSubfolder + L"\\locked.txt", L"held by another program\r\n");
    // Where the program writes its requests to end the session: its start folder.
    log_ = run_ + L"\\end-session.log";
  }

  // The settings file with one job at hh:mm; winend marks it for the end of the session.
  void WriteSettings(int hour, int minute, int winend) {
    wchar_t time[8];
    swprintf(time, 8, L"%02d:%02d", hour, minute);
    std::wstring text = std::wstring(L"Title1=") + kTitle + L"\r\nComment1=Wine\r\nBackup1=" +
                        source_ + L"\r\nStore1=" + store_ + L"\r\nWildName1=*.*\r\n" + L"Hour1=" +
                        time + L"\r\nStop1=0\r\nUpdate1=0\r\nWinEnd1=" + std::to_wstring(winend) +
                        L"\r\nEvery1=1/0000000\r\n\r\n";
    WriteCp932(run_ + L"\\Kelvane.ini", text);
  }

  std::string SettingsBytes() const { return fakes::ReadBytes(run_ + L"\\Kelvane.ini"); }

  std::wstring StoreFile(const wchar_t* extension) const {
    return store_ + L"\\" + kTitle + extension;
  }

  std::wstring run_;
  std::wstring source_;
  std::wstring store_;
  std::wstring log_;
};

TEST_F(ProgramTest, BacksUpADueJobAndRefusesASecondStart) {
  // Due in the next minute, or the one after when this one is nearly over.
  SYSTEMTIME now;
  GetLocalTime(&now);
  int ahead = now.wSecond < 50 ? 1 : 2;
  int minutes = (now.wHour * 60 + now.wMinute + ahead) % (24 * 60);
  WriteSettings(minutes / 60, minutes % 60, 0);
  DeleteFileW((Here() + L"\\program-first.lzh").c_str());
  DeleteFileW((Here() + L"\\program-first.rst").c_str());
  // Another program holds one file of the subfolder with no sharing at all.
  std::wstring locked = source_ + L"\\" + kSubfolder + L"\\locked.txt";
  HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);

  Program program(run_);
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow(20);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsIconic(window));
  app_test::Print("kelvane.exe", "after start", app_test::Measure(program.process()));

  // The captions as the taskbar shows them, until the job's three files are there.
  std::set<std::wstring> captions;
  bool stored = false;
  for (int i = 0; i < 1500 && !stored; ++i) {
    captions.insert(WindowText(window));
    stored = Exists(StoreFile(L".lzh")) && Exists(StoreFile(L".rst")) && Exists(StoreFile(L".kvl"));
    Sleep(100);
  }
  CloseHandle(lock);
  ASSERT_TRUE(stored) << "no backup within 150 s";
  CopyFileW(StoreFile(L".lzh").c_str(), (Here() + L"\\program-first.lzh").c_str(), FALSE);
  CopyFileW(StoreFile(L".rst").c_str(), (Here() + L"\\program-first.rst").c_str(), FALSE);
  for (int i = 0; i < 20; ++i) {
    captions.insert(WindowText(window));
    Sleep(100);
  }
  EXPECT_EQ(captions.count(L"Kelvane作動中"), 1u);
  EXPECT_EQ(captions.count(std::wstring(kTitle) + L"を実行中！"), 1u);
  // The report names the locked file by its full path; the times are those of the due minute.
  GetLocalTime(&now);
  char when[32];
  std::snprintf(when, sizeof when, "%2d月%2d日 %2d時%2d分", now.wMonth, now.wDay, minutes / 60,
                minutes % 60);
  EXPECT_EQ(
      fakes::ReadBytes(StoreFile(L".rst")),
      when +
          Cp932(L" 一部バックアップできませんでした\r\n次のファイルは使用中（ロック）でした\r\n" +
                locked + L"\r\n"));
  // The job record is the job's block with the index 0.
  char hour[8];
  std::snprintf(hour, sizeof hour, "%02d:%02d", minutes / 60, minutes % 60);
  EXPECT_EQ(fakes::ReadBytes(StoreFile(L".kvl")),
            Cp932(std::wstring(L"Title0=") + kTitle + L"\r\nComment0=Wine\r\nBackup0=" + source_ +
                  L"\r\nStore0=" + store_ + L"\r\nWildName0=*.*\r\nHour0=") +
                hour + "\r\nStop0=0\r\nUpdate0=0\r\nWinEnd0=0\r\nEvery0=1/0000000\r\n\r\n");
  app_test::Print("kelvane.exe", "after its backup", app_test::Measure(program.process()));

  // A click on the taskbar button opens the settings dialog; the window stays minimised, and a
  // second click opens no second dialog.
  HWND dialog = OpenDialog(program, window);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_EQ(WindowText(window), L"Kelvane停止中");
  PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  Sleep(1000);
  EXPECT_EQ(program.DialogsTitled(L"Kelvane Ver1.21").size(), 1u);
  EXPECT_TRUE(IsIconic(window));
  // "タイマセット" hands back to the schedule.
  Press(dialog, IDOK);
  for (int i = 0; i < 100 && !program.DialogsTitled(L"Kelvane Ver1.21").empty(); ++i)
    Sleep(100);
  EXPECT_TRUE(program.DialogsTitled(L"Kelvane Ver1.21").empty());
  EXPECT_EQ(WindowText(window), L"Kelvane作動中");

  // A second copy says that one is running, and ends with 0 once told OK.
  Program second(run_);
  ASSERT_TRUE(second.started());
  HWND box = second.WaitForMessageBox(L"ケルヴェインは既に起動してます", 20);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), L"Kelvane Message");
  Press(box, IDOK);
  EXPECT_EQ(second.WaitForExit(20000), 0u);

  // The first copy ends when its window is closed, without asking Windows for anything.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(20000), 0u);
  EXPECT_FALSE(Exists(log_));
}

TEST_F(ProgramTest, OfTwoCopiesStartedWithinTheSplashOnlyOneRuns) {
  WriteSettings(3, 33, 0);
  Program first(run_);
  Program second(run_);
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(second.started());
  // Neither has its window yet when the other looks; the claim decides.
  Program* refused = nullptr;
  for (int i = 0; i < 200 && refused == nullptr; ++i) {
    for (Program* p : {&first, &second}) {
      if (p->WaitForMessageBox(L"ケルヴェインは既に起動してます", 0) != nullptr)
        refused = p;
    }
    Sleep(100);
  }
  ASSERT_NE(refused, nullptr);
  Program* running = refused == &first ? &second : &first;
  Press(refused->WaitForMessageBox(L"ケルヴェインは既に起動してます", 1), IDOK);
  EXPECT_EQ(refused->WaitForExit(20000), 0u);
  HWND window = running->WaitForMainWindow(20);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(running->WaitForExit(20000), 0u);
}

// Before the shutdown test: the peers read the archive that test leaves behind.
TEST_F(ProgramTest, ASessionThatEndsWithTheDialogOpenTakesTheEditsToTheSettingsFile) {
  WriteSettings(3, 33, 0);
  Program program(run_);
  ASSERT_TRUE(program.started());
  // An edit the dialog has not saved yet.
  const wchar_t edited[] = L"終了前の変更";
  ASSERT_NE(OpenDialogWithComment(program, edited), nullptr);

  EndSession end_session;
  ASSERT_TRUE(end_session.started());
  EXPECT_EQ(end_session.Finish(), 0u);  // nothing marked: the session was let go at once

  std::string settings = fakes::ReadBytes(run_ + L"\\Kelvane.ini");
  EXPECT_NE(settings.find("Comment1=" + Cp932(edited) + "\r\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Hour1=03:33\r\n"), std::string::npos) << settings;
}

// A settings file that cannot be written: the session end is refused and the user told, the edits
// stay, and the next end of the session, once the file can be written, takes them with it.
TEST_F(ProgramTest, ASessionEndWithTheDialogOpenIsRefusedWhileTheSettingsCannotBeWritten) {
  WriteSettings(3, 33, 0);
  const std::wstring path = run_ + L"\\Kelvane.ini";
  std::string settings = SettingsBytes();
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  Program program(run_);
  ASSERT_TRUE(program.started());
  const wchar_t edited[] = L"保存できない変更";
  HWND dialog = OpenDialogWithComment(program, edited);
  ASSERT_NE(dialog, nullptr);

  {
    EndSession end_session;
    ASSERT_TRUE(end_session.started());
    HWND box = program.WaitForMessageBox(
        L"設定ファイル" + path +
            L"に書き込めませんでした（読み取り専用、ディスクがいっぱい、または他のプログラムが"
            L"開いています）。\n変更は消えずに残っています。変更が失われないように、Windowsの終了"
            L"（シャットダウンまたはログオフ）を止めました。\n書き込めるようにしてから、もう一度"
            L"終了してください。",
        30);
    ASSERT_NE(box, nullptr);
    Press(box, IDOK);
    EXPECT_NE(end_session.Finish(), 0u);  // refused
  }
  EXPECT_EQ(SettingsBytes(), settings);
  EXPECT_EQ(program.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
  // The field still shows the edit (asked for its text: another process's edit keeps no caption).
  wchar_t shown[64] = {};
  SendMessageW(GetDlgItem(dialog, 1006), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, edited);

  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EndSession end_session;
  ASSERT_TRUE(end_session.started());
  EXPECT_EQ(end_session.Finish(), 0u);
  EXPECT_NE(SettingsBytes().find("Comment1=" + Cp932(edited) + "\r\n"), std::string::npos)
      << SettingsBytes();
}

TEST_F(ProgramTest, AShutdownWithAMarkedJobRunsItFirstAndThenEnds) {
  WriteSettings(3, 33, 1);
  std::string settings = SettingsBytes();
  Program program(run_);
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow(20);
  ASSERT_NE(window, nullptr);

  EndSession end_session;
  ASSERT_TRUE(end_session.started());
  HWND question = program.WaitForMessageBox(L"バックアップしますか？", 30);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(WindowText(question), L"Kelvane Message");
  Press(question, IDYES);

  // The program refused: wineboot reports that the session did not end.
  EXPECT_NE(end_session.Finish(), 0u);

  // Five seconds later the job runs, the program asks for the shutdown and ends.
  EXPECT_EQ(program.WaitForExit(60000), 0u);
  EXPECT_TRUE(Exists(StoreFile(L".lzh")));
  EXPECT_TRUE(Exists(StoreFile(L".rst")));
  EXPECT_EQ(fakes::ReadBytes(log_), "EndSession 1\r\nEndSession 0\r\n");
  // The pass cleared the job's mark in memory only.
  EXPECT_EQ(SettingsBytes(), settings);
}

TEST_F(ProgramTest, ALogOffIsNeitherAskedNorHeldAndClosingWritesNoSettings) {
  WriteSettings(3, 33, 1);
  std::string settings = SettingsBytes();
  Program program(run_);
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow(20);
  ASSERT_NE(window, nullptr);

  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                20000, &answer),
            0);
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(program.WaitForMessageBox(L"バックアップしますか？", 3), nullptr);
  // The marked job waits for a shutdown; nothing ran and nothing asked Windows to end.
  Sleep(6000);
  EXPECT_FALSE(Exists(StoreFile(L".lzh")));
  EXPECT_FALSE(Exists(log_));
  EXPECT_EQ(program.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));

  // Closing the window (WM_DESTROY) ends the program and leaves the settings file as it was.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(20000), 0u);
  EXPECT_FALSE(Exists(log_));
  EXPECT_EQ(SettingsBytes(), settings);
}

TEST_F(ProgramTest, AJobDueWhileTheDialogIsOpenRunsAtTheFirstCheckAfterItCloses) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Due in the next minute, or the one after: the dialog must be open before it begins.
  int ahead = now.wSecond < 30 ? 1 : 2;
  int start = (now.wHour * 60 + now.wMinute + ahead) % (24 * 60);
  if (start == 24 * 60 - 1)
    GTEST_SKIP() << "the minute after the start is the next day";
  WriteSettings(start / 60, start % 60, 0);
  Program program(run_);
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow(20);
  ASSERT_NE(window, nullptr);
  // The first check has run.
  for (int i = 0; i < 100 && WindowText(window) != L"Kelvane作動中"; ++i)
    Sleep(100);
  ASSERT_EQ(WindowText(window), L"Kelvane作動中");

  PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  std::vector<HWND> dialogs;
  for (int i = 0; i < 100 && dialogs.empty(); ++i) {
    Sleep(100);
    dialogs = program.DialogsTitled(L"Kelvane Ver1.21");
  }
  ASSERT_EQ(dialogs.size(), 1u);
  GetLocalTime(&now);
  ASSERT_NE(now.wHour * 60 + now.wMinute, start) << "the dialog opened too late";
  // Held open until the start minute is over.
  for (int i = 0; i < 1500; ++i) {
    GetLocalTime(&now);
    if (now.wHour * 60 + now.wMinute == (start + 1) % (24 * 60) && now.wSecond >= 2)
      break;
    Sleep(100);
  }
  EXPECT_FALSE(Exists(StoreFile(L".lzh")));
  EXPECT_EQ(WindowText(window), L"Kelvane停止中");
  Press(dialogs[0], IDOK);

  bool stored = false;
  for (int i = 0; i < 300 && !stored; ++i) {
    stored = Exists(StoreFile(L".lzh")) && Exists(StoreFile(L".rst"));
    Sleep(100);
  }
  ASSERT_TRUE(stored) << "no backup within 30 s of closing the dialog";
  // The report has the time it really ran, after the start minute.
  Sleep(1000);
  std::string report = fakes::ReadBytes(StoreFile(L".rst"));
  char when[32];
  std::snprintf(when, sizeof when, "%2d時%2d分", (start + 1) / 60, (start + 1) % 60);
  EXPECT_NE(report.find(when), std::string::npos) << report;
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(20000), 0u);
}

}  // namespace
