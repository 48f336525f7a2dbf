#pragma once
// The one scratch folder of the Wine tests: a fresh folder under the Windows temporary folder,
// removed with everything in it (read-only entries included) when the object goes. Its path is
// known as UTF-16, for checks through the W functions, and as Shift_JIS, the form the program
// uses. Beside it, the file helpers the Wine tests share. Tests that include it link
// kelvane_boundary. (Native tests use fakes/temp_folder.h.)

#include <windows.h>

#include <string>

#include "platform/text_win.h"

namespace fakes {

// Removes folder and everything below it.
inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (handle != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..")
        continue;
      std::wstring full = folder + L"\\" + name;
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(handle, &found));
    FindClose(handle);
  }
  RemoveDirectoryW(folder.c_str());
}

// Writes a file, making its folders first.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  size_t first = path.compare(0, 4, L"\\\\?\\") == 0 ? 7 : 3;  // past the drive's backslash
  for (size_t at = path.find(L'\\', first); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  CloseHandle(file);
  return ok;
}

inline std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return "<missing>";
  }
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

// Moves a file's modification time by seconds from now.
inline void SetAge(const std::wstring& path, long long seconds_from_now) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER value;
  value.LowPart = now.dwLowDateTime;
  value.HighPart = now.dwHighDateTime;
  value.QuadPart += static_cast<ULONGLONG>(seconds_from_now * 10000000ll);
  FILETIME time = {value.LowPart, value.HighPart};
  // Backup semantics: a folder's time too.
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

class WindowsTempFolder {
 public:
  explicit WindowsTempFolder(const std::wstring& prefix = L"kelvane-test-") {
    static int counter = 0;
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // Wine hands out the same process ids again, and a crashed run leaves its folder behind:
    // take the first name that is free.
    for (int attempt = 0; attempt < 100 && !created_; ++attempt) {
      wide_ = std::wstring(temp, length) + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter);
      created_ = CreateDirectoryW(wide_.c_str(), nullptr) != FALSE;
    }
    narrow_ = platform::Cp932FromWide(wide_, platform::Unmapped::kQuestionMark);
  }
  ~WindowsTempFolder() {
    if (created_)
      RemoveTree(wide_);
  }
  WindowsTempFolder(const WindowsTempFolder&) = delete;
  WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

  bool created() const { return created_; }
  const std::wstring& path() const { return wide_; }
  // The path of name inside the folder, in either form.
  std::wstring Wide(const std::wstring& name) const { return wide_ + L"\\" + name; }
  std::string Narrow(const std::string& name) const { return narrow_ + "\\" + name; }

 private:
  std::wstring wide_;
  std::string narrow_;
  bool created_ = false;
};

}  // namespace fakes
