#pragma once
// Shared by the Wine tests of the backup engine: the real UNLHA32.dll bound by the program's own
// binder, scratch trees with real locks, the archive read back through the DLL, and message boxes
// found and closed from a second thread as a user would.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "backup/archiver.h"
#include "backup/archiver_binding.h"
#include "backup/archiver_win.h"
#include "backup/backup_run.h"
#include "backup/restore.h"
#include "backup/locked_scan.h"
#include "fakes/temp_folder_win.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "platform/text_win.h"

namespace backup_win_test {

inline std::string Cp932(const std::wstring& text) {
  return platform::Cp932FromWide(text, platform::Unmapped::kQuestionMark);
}

inline bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

using fakes::RemoveTree;

// A fresh folder under the temporary folder, removed with everything in it.
class ScratchFolder : public fakes::WindowsTempFolder {
 public:
  ScratchFolder() : fakes::WindowsTempFolder(L"kelvane-backup-") {}
};

using fakes::ReadBytes;
using fakes::WriteBytes;

using fakes::SetAge;

// Bytes that compress, but not to nothing.
inline std::string SampleText(size_t size, unsigned seed) {
  static const char* const kWords[] = {"backup ", "archive ", "schedule ", "folder ", "\r\n"};
  std::string text;
  unsigned state = seed;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 5];
  }
  text.resize(size);
  return text;
}

// A Unix path from the environment as Wine shows it (drive Z: is the Unix root).
inline std::wstring WinePathFromEnv(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  if (value == nullptr || value[0] == L'\0')
    return std::wstring();
  std::wstring path = value[0] == L'/' ? L"Z:" : L"";
  for (const wchar_t* c = value; *c != L'\0'; ++c)
    path += *c == L'/' ? L'\\' : *c;
  return path;
}

// Files held the way another program holds them: opened without sharing, until the end of scope.
class HeldLocks {
 public:
  ~HeldLocks() { Release(); }
  bool Lock(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return false;
    handles_.push_back(file);
    return true;
  }
  void Release() {
    for (HANDLE file : handles_)
      CloseHandle(file);
    handles_.clear();
  }

 private:
  std::vector<HANDLE> handles_;
};

// Runs one archiver command directly with room for its whole output (a listing).
inline int RunLine(const std::string& line, std::string* output = nullptr) {
  std::string buffer(1 << 20, '\0');
  int result = CurrentArchiver().Command(nullptr, line.c_str(), buffer.data(),
                                         static_cast<uint32_t>(buffer.size()));
  if (output != nullptr) {
    *output = buffer.c_str();
    for (char& c : *output) {
      if (c == '/')
        c = '\\';
    }
  }
  return result;
}

// The member names of an archive as the DLL's "l" lists them, after checking it with "t".
inline std::vector<std::string> Members(const std::wstring& archive) {
  std::string quoted = "\"" + Cp932(archive) + "\"";
  EXPECT_EQ(RunLine("t " + quoted), 0) << "archive test";
  std::string listing;
  EXPECT_EQ(RunLine("l " + quoted, &listing), 0) << listing;
  std::vector<std::string> names;
  size_t at = listing.find('\n');  // past the header
  while (at != std::string::npos && at + 1 < listing.size()) {
    size_t end = listing.find('\n', at + 1);
    std::string line = listing.substr(at + 1, end - at - 1);
    size_t name = line.find("  ", 50);
    if (name != std::string::npos && line.find(" members, ") == std::string::npos)
      names.push_back(line.substr(name + 2));
    at = end;
  }
  return names;
}

inline bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name)
      return true;
  }
  return false;
}

// The report with its time fields masked: the real clock stands under Wine.
inline std::string MaskTime(const std::string& report) {
  static const std::regex time("[ 0-9][0-9]月[ 0-9][0-9]日 [ 0-9][0-9]時[ 0-9][0-9]分");
  return std::regex_replace(report, time, "<time>");
}

// What a watcher thread saw of a message box of this process before it pressed OK.
struct BoxWatch {
  std::wstring caption;
  std::wstring text;
  bool found = false;
  std::function<void()> while_open;  // runs on the watcher thread before OK is pressed
};

inline BOOL CALLBACK CollectStaticText(HWND child, LPARAM data) {
  wchar_t class_name[16] = {};
  GetClassNameW(child, class_name, 16);
  wchar_t text[2048] = {};
  if (_wcsicmp(class_name, L"Static") == 0 && GetWindowTextW(child, text, 2048) > 0)
    *reinterpret_cast<std::wstring*>(data) = text;
  return TRUE;
}

inline BOOL CALLBACK FindOwnMessageBox(HWND window, LPARAM data) {
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && std::wcscmp(class_name, L"#32770") == 0 &&
      IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
  }
  return TRUE;
}

inline void WatchAndPressOk(BoxWatch* watch) {
  for (int tries = 0; tries < 300; ++tries) {
    HWND box = nullptr;
    EnumWindows(FindOwnMessageBox, reinterpret_cast<LPARAM>(&box));
    if (box != nullptr) {
      wchar_t caption[256] = {};
      GetWindowTextW(box, caption, 256);
      watch->caption = caption;
      EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&watch->text));
      watch->found = true;
      if (watch->while_open)
        watch->while_open();
      SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      return;
    }
    Sleep(50);
  }
}

// Runs body while a second thread waits for a message box, reads it and presses OK.
template <typename Body>
BoxWatch WithBoxWatcher(Body body, std::function<void()> while_open = nullptr) {
  BoxWatch watch;
  watch.while_open = std::move(while_open);
  std::thread watcher(WatchAndPressOk, &watch);
  body();
  watcher.join();
  return watch;
}

inline std::wstring Wide(const std::string& cp932) {
  return platform::WideFromCp932(cp932.c_str(), platform::Invalid::kReplace);
}

// The folder of the test executable, where the build puts UNLHA32.dll as well.
inline std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

class BackupWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobTable();
    ASSERT_TRUE(BindArchiver()) << ArchiverUnboundText();
    src_ = scratch_.path() + L"\\src";
    store_ = scratch_.path() + L"\\store";
    CreateDirectoryW(src_.c_str(), nullptr);
    CreateDirectoryW(store_.c_str(), nullptr);
    Job();
  }
  void TearDown() override {
    locks_.Release();
    ResetJobTable();
  }

  JobSlot& Job(const char* wild_name = "*.*", int32_t update = 0) {
    JobSlot& job = JobTable[0];
    CopyText(job.Title, "Docs");
    CopyText(job.Backup, Cp932(src_).c_str());
    CopyText(job.Store, Cp932(store_).c_str());
    CopyText(job.WildName, wild_name);
    job.Update = update;
    return job;
  }

  void File(const std::wstring& relative, const std::string& bytes = "data") {
    ASSERT_TRUE(WriteBytes(src_ + L"\\" + relative, bytes));
  }
  void LockedFile(const std::wstring& relative) {
    File(relative);
    ASSERT_TRUE(locks_.Lock(src_ + L"\\" + relative));
  }

  std::wstring Archive() const { return store_ + L"\\Docs.lzh"; }
  std::string Report() const { return ReadBytes(store_ + L"\\Docs.rst"); }
  bool HasRecord() const { return Exists(store_ + L"\\Docs.kvl"); }
  std::string Src() const { return Cp932(src_); }

  ScratchFolder scratch_;
  std::wstring src_;
  std::wstring store_;
  HeldLocks locks_;
};

}  // namespace backup_win_test
