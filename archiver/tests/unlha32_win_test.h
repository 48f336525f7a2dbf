#pragma once
// Shared by the Wine tests of UNLHA32.dll: loading it by ordinal, scratch folders with Japanese
// names, and command lines built the way the program builds them.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "archiver/dll/progress_win.h"
#include "archiver/dll/unlha32_api_win.h"
#include "fakes/temp_folder_win.h"
#include "platform/text_win.h"

namespace unlha32_test {

struct Archiver {
  HMODULE module = nullptr;
  unlha32::CommandFunction command = nullptr;
  unlha32::BusyFunction busy = nullptr;
};

// The DLL sits beside the test executable, as it sits beside the program.
inline const Archiver& LoadArchiver() {
  static Archiver archiver = [] {
    Archiver a;
    a.module = LoadLibraryW(L"UNLHA32.dll");
    if (a.module != nullptr) {
      a.command = reinterpret_cast<unlha32::CommandFunction>(reinterpret_cast<void*>(
          GetProcAddress(a.module, MAKEINTRESOURCEA(unlha32::kCommandOrdinal))));
      a.busy = reinterpret_cast<unlha32::BusyFunction>(reinterpret_cast<void*>(
          GetProcAddress(a.module, MAKEINTRESOURCEA(unlha32::kBusyOrdinal))));
    }
    return a;
  }();
  return archiver;
}

// This process's progress window, if one is up. Other test programs under the same Wine desktop
// show progress windows of the same class at the same time, so the class alone is not enough.
inline HWND OwnProgressWindow() {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, unlha32::kProgressClass, nullptr)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
      return window;
    }
  }
  return nullptr;
}

inline int RunArchiver(HWND owner, const std::string& line) {
  char output[64];
  return LoadArchiver().command(owner, line.c_str(), output, sizeof(output));
}

inline std::string Cp932(const std::wstring& text) {
  return platform::Cp932FromWide(text, platform::Unmapped::kQuestionMark);
}

// The command lines of the program, from the same templates.
inline std::string BackupLine(const char* verb, const std::wstring& store,
                              const std::wstring& title, const std::wstring& backup,
                              const char* pattern, const std::string& exclusion = "") {
  char line[2048];
  std::string format = std::string(verb) + " -d1r1 \"%s\\%s.lzh\" \"%s\\\" %s%s";
  std::snprintf(line, sizeof(line), format.c_str(), Cp932(store).c_str(), Cp932(title).c_str(),
                Cp932(backup).c_str(), pattern, exclusion.c_str());
  return line;
}

inline std::string RestoreLine(const char* update_switch, const std::wstring& store,
                               const std::wstring& title, const std::wstring& backup) {
  char line[2048];
  std::string format = std::string("x ") + update_switch + " \"%s\\%s.lzh\" \"%s\\\" *.*";
  std::snprintf(line, sizeof(line), format.c_str(), Cp932(store).c_str(), Cp932(title).c_str(),
                Cp932(backup).c_str());
  return line;
}

// A fresh folder under the temporary folder, removed with everything in it.
struct ScratchFolder : fakes::WindowsTempFolder {
  ScratchFolder() : fakes::WindowsTempFolder(L"kelvane-dll-") {}
};

using fakes::ReadBytes;
using fakes::WriteBytes;

inline bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

using fakes::SetAge;

// Every file below folder by its relative path, with its bytes.
inline void Snapshot(const std::wstring& folder, const std::wstring& prefix,
                     std::map<std::wstring, std::string>& files) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") {
      continue;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Snapshot(folder + L"\\" + name, prefix + name + L"\\", files);
    } else {
      files[prefix + name] = ReadBytes(folder + L"\\" + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

inline std::map<std::wstring, std::string> Snapshot(const std::wstring& folder) {
  std::map<std::wstring, std::string> files;
  Snapshot(folder, L"", files);
  return files;
}

// Bytes that compress, but not to nothing: words of a small vocabulary in a pseudo-random order.
inline std::string SampleText(size_t size, unsigned seed) {
  static const char* const kWords[] = {"backup ", "archive ", "schedule ", "folder ", "\r\n",
                                       "0123 ",   "Kelvane ", "data ",     "lzh ",    "file "};
  std::string text;
  text.reserve(size + 16);
  unsigned state = seed;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 10];
    if ((state >> 8) % 7 == 0) {
      text += static_cast<char>('A' + (state >> 20) % 26);
    }
  }
  text.resize(size);
  return text;
}

// A fixture's scratch folder with the three folders of a backup in it: what is backed up, where
// the archive goes and where it is restored.
class BackupFoldersTest : public testing::Test {
 protected:
  void MakeFolders(const wchar_t* backup_name = L"バックアップ元") {
    backup_ = scratch_.path() + L"\\" + backup_name;
    store_ = scratch_.path() + L"\\保存先";
    restore_ = scratch_.path() + L"\\復元先";
    for (const std::wstring* folder : {&backup_, &store_, &restore_}) {
      CreateDirectoryW(folder->c_str(), nullptr);
    }
  }

  ScratchFolder scratch_;
  std::wstring backup_, store_, restore_;
};

// A Unix path from the environment as Wine shows it (drive Z: is the Unix root).
inline std::wstring WinePathFromEnv(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  if (value == nullptr || value[0] == L'\0') {
    return std::wstring();
  }
  std::wstring path = value[0] == L'/' ? L"Z:" : L"";
  for (const wchar_t* c = value; *c != L'\0'; ++c) {
    path += *c == L'/' ? L'\\' : *c;
  }
  return path;
}

}  // namespace unlha32_test
