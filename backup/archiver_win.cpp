// The one binder of the archiver library: UNLHA32.dll from the program's own folder, its two entry
// points by ordinal into typed pointers, installed as the program's Archiver.

#include "backup/archiver_win.h"

#include <string>

#include "archiver/dll/unlha32_api_win.h"
#include "backup/archiver.h"
#include "backup/archiver_binding.h"

namespace {

using unlha32::BusyFunction;
using unlha32::CommandFunction;
using unlha32::kBusyOrdinal;
using unlha32::kCommandOrdinal;

constexpr const char* kLibraryMissingText =
    "UNLHA32.DLLが見つからないか、読み込めません。kelvane.exeと同じフォルダにUNLHA32.DLLを置いて"
    "ください。";
constexpr const char* kOrdinalMissingText =
    "UNLHA32.DLLに必要な関数（序数1と10）がありません。正しいUNLHA32.DLLを置いてください。";

class LibraryArchiver final : public Archiver {
 public:
  bool IsBound() override { return command_ != nullptr && busy_ != nullptr; }

  int32_t Command(WindowHandle owner, const char* command_line, char* output,
                  uint32_t output_size) override {
    return command_(owner, command_line, output, output_size);
  }

  int32_t Busy() override { return static_cast<int32_t>(busy_()); }

  void Bind(HMODULE module, CommandFunction command, BusyFunction busy) {
    module_ = module;
    command_ = command;
    busy_ = busy;
  }

  void Release() {
    if (module_ != nullptr)
      FreeLibrary(module_);
    module_ = nullptr;
    command_ = nullptr;
    busy_ = nullptr;
  }

 private:
  HMODULE module_ = nullptr;
  CommandFunction command_ = nullptr;
  BusyFunction busy_ = nullptr;
};

LibraryArchiver library_archiver;

template <typename Function>
Function EntryPoint(HMODULE module, WORD ordinal) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

// The folder of the running program, with its backslash; empty when it cannot be read.
std::wstring ProgramFolder() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size())
    return std::wstring();
  path.resize(length);
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

bool BindArchiverAt(const wchar_t* full_path) {
  UnbindArchiver();
  // A full path with the altered search order: the library's own dependencies are looked for
  // beside it, and nothing is taken from the current folder or the search path.
  HMODULE module = LoadLibraryExW(full_path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    SetArchiverUnboundText(kLibraryMissingText);
    return false;
  }
  auto command = EntryPoint<CommandFunction>(module, kCommandOrdinal);
  auto busy = EntryPoint<BusyFunction>(module, kBusyOrdinal);
  if (command == nullptr || busy == nullptr) {
    FreeLibrary(module);
    SetArchiverUnboundText(kOrdinalMissingText);
    return false;
  }
  library_archiver.Bind(module, command, busy);
  UseArchiver(&library_archiver);
  return true;
}

void UnbindArchiver() {
  if (&CurrentArchiver() == &library_archiver)
    UseArchiver(nullptr);
  library_archiver.Release();
}

bool BindArchiver() {
  std::wstring folder = ProgramFolder();
  if (folder.empty()) {
    SetArchiverUnboundText(kLibraryMissingText);
    return false;
  }
  return BindArchiverAt((folder + L"UNLHA32.dll").c_str());
}
