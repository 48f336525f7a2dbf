#pragma once
// A fresh folder under the Windows temp folder for one test, removed with everything in it at the
// end. Its path is known both as UTF-16 (for checks through the W functions) and as CP932 (the
// form the program uses).

#include "platform/win_text.h"

#include <string>

namespace platform_test {

inline void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (handle != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..")
        continue;
      std::wstring full = path + L"\\" + name;
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(handle, &found));
    FindClose(handle);
  }
  RemoveDirectoryW(path.c_str());
}

class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // Wine hands out the same process ids again, and a crashed run leaves its folder behind:
    // take the first name that is free.
    for (int attempt = 0; attempt < 100 && !created_; ++attempt) {
      wide_ = std::wstring(temp, length) + L"kelvane-platform-" +
              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
      created_ = CreateDirectoryW(wide_.c_str(), nullptr) != FALSE;
    }
    narrow_ = platform::Cp932FromWide(wide_.data(), static_cast<int>(wide_.size()));
  }
  ~TempFolder() { RemoveTree(wide_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool created() const { return created_; }
  // The path of name inside the folder, in either form.
  std::wstring Wide(const std::wstring& name) const { return wide_ + L"\\" + name; }
  std::string Narrow(const std::string& name) const { return narrow_ + "\\" + name; }

 private:
  std::wstring wide_;
  std::string narrow_;
  bool created_ = false;
};

}  // namespace platform_test
