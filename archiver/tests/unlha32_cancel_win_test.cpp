// The progress window's close box through the real DLL: a second thread closes the window of a
// long command; "a" and "u" leave the old archive byte for byte as it was, "x" keeps whole files
// only, and the call returns 0x8020.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "archiver/dll/progress_win.h"
#include "archiver/format/result.h"
#include "archiver/tests/unlha32_win_test.h"

namespace {

using unlha32_test::BackupLine;
using unlha32_test::LoadArchiver;
using unlha32_test::ReadBytes;
using unlha32_test::RestoreLine;
using unlha32_test::RunArchiver;
using unlha32_test::SampleText;
using unlha32_test::SetAge;
using unlha32_test::Snapshot;
using unlha32_test::WriteBytes;

constexpr wchar_t kTitle[] = L"中断";
constexpr ULONGLONG kWindowWaitMs = 60000;
constexpr ULONGLONG kLateCloseMs = 500;

// How the second thread asks the window to close.
enum class Close { kMessage, kSystemCommand };

// Waits on its own thread for the progress window and closes it.
class Closer {
 public:
  explicit Closer(Close how)
      : thread_([this, how] {
          ULONGLONG start = GetTickCount64();
          while (!stop_ && GetTickCount64() - start < kWindowWaitMs) {
            HWND window = unlha32_test::OwnProgressWindow();
            if (window != nullptr && IsWindowVisible(window)) {
              if (how == Close::kMessage) {
                SendMessageW(window, WM_CLOSE, 0, 0);
              } else {
                SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
              }
              closed_at_ = GetTickCount64();
              closed_ = true;
              return;
            }
            Sleep(20);
          }
        }) {}
  ~Closer() { Join(); }
  bool Join() {
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    return closed_;
  }
  // When the window had taken the close; valid once Join says it closed it.
  ULONGLONG closed_at() const { return closed_at_; }

 private:
  std::atomic<bool> stop_{false}, closed_{false};
  std::atomic<ULONGLONG> closed_at_{0};
  std::thread thread_;
};

std::string Noise(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& c : bytes) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    c = static_cast<char>(state >> 56);
  }
  return bytes;
}

bool HasWorkFile(const std::map<std::wstring, std::string>& files) {
  for (const auto& [name, bytes] : files) {
    size_t slash = name.rfind(L'\\');
    if (name.compare(slash == std::wstring::npos ? 0 : slash + 1, 4, L"~lzh") == 0) {
      return true;
    }
  }
  return false;
}

class ArchiverCancelTest : public testing::TestWithParam<Close> {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadArchiver().command, nullptr);
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"ArchiverCancelOwner";
    RegisterClassW(&window_class);
    owner_ = CreateWindowExW(0, L"ArchiverCancelOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                             100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner_, nullptr);
    backup_ = scratch_.path() + L"\\元";
    store_ = scratch_.path() + L"\\先";
    target_ = scratch_.path() + L"\\戻";
    CreateDirectoryW(backup_.c_str(), nullptr);
    CreateDirectoryW(store_.c_str(), nullptr);
    WriteTree(10);
    ASSERT_EQ(RunArchiver(nullptr, BackupLine("a", store_, kTitle, backup_, "*.*")), 0);
  }
  void TearDown() override {
    if (owner_ != nullptr) {
      DestroyWindow(owner_);
    }
  }

  // Enough data that packing it takes a good while, and a big file that does not shrink, which
  // an extraction streams (and so stops inside).
  void WriteTree(unsigned seed) {
    for (int i = 0; i < 12; ++i) {
      std::wstring path = backup_ + L"\\データ" + std::to_wstring(i) + L".txt";
      ASSERT_TRUE(WriteBytes(path, SampleText(2 << 20, seed + i)));
      SetAge(path, seed * 10);
    }
    std::wstring big = backup_ + L"\\大.bin";
    ASSERT_TRUE(WriteBytes(big, Noise(32 << 20, seed)));
    SetAge(big, seed * 10);
  }
  std::wstring Archive() const { return store_ + L"\\" + kTitle + L".lzh"; }

  unlha32_test::ScratchFolder scratch_;
  std::wstring backup_, store_, target_;
  HWND owner_ = nullptr;
};

TEST_P(ArchiverCancelTest, ClosingTheWindowOfAnAddOrUpdateLeavesTheOldArchive) {
  WriteTree(100);  // every file newer and different: both commands rewrite every member
  const std::string before = ReadBytes(Archive());
  for (const char* verb : {"a", "u"}) {
    SCOPED_TRACE(verb);
    Closer closer(GetParam());
    // On one thread the command outlasts the half second before its window by seconds.
    std::string command = std::string(verb) + " -t1";
    int result = RunArchiver(owner_, BackupLine(command.c_str(), store_, kTitle, backup_, "*.*"));
    ULONGLONG ended = GetTickCount64();
    if (!closer.Join()) {
      GTEST_SKIP() << "the command ended before its progress window came";
    }
    // On a busy machine the close can come as the new archive takes the old one's place, too
    // late to stop it; a close the command ignored would leave it working on for seconds.
    if (result == 0 && ended - closer.closed_at() < kLateCloseMs) {
      GTEST_SKIP() << "the close came as the new archive was put in place";
    }
    EXPECT_EQ(result, lzh::kErrorCancelled);
    EXPECT_TRUE(ReadBytes(Archive()) == before) << "the archive changed";
    EXPECT_FALSE(HasWorkFile(Snapshot(store_)));  // no temporary file, no lock
    EXPECT_EQ(LoadArchiver().busy(), FALSE);
    EXPECT_EQ(unlha32_test::OwnProgressWindow(), nullptr);
  }
  // The lock is free: the next backup goes through.
  EXPECT_EQ(RunArchiver(nullptr, BackupLine("a", store_, kTitle, backup_, "*.*")), 0);
}

TEST_P(ArchiverCancelTest, ClosingTheWindowOfAnExtractionKeepsWholeFilesOnly) {
  // Many small files as well: each costs the system some work, so the extraction takes a while.
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(
        WriteBytes(backup_ + L"\\小\\" + std::to_wstring(i) + L".txt", SampleText(2000, 7 + i)));
  }
  ASSERT_EQ(RunArchiver(nullptr, BackupLine("a", store_, kTitle, backup_, "*.*")), 0);
  Closer closer(GetParam());
  // On one thread the restore outlasts the half second before its window.
  int result = RunArchiver(owner_, RestoreLine("-c1 -t1", store_, kTitle, target_));
  if (!closer.Join()) {
    GTEST_SKIP() << "the command ended before its progress window came";
  }
  EXPECT_EQ(result, lzh::kErrorCancelled);
  std::map<std::wstring, std::string> restored = Snapshot(target_);
  EXPECT_FALSE(HasWorkFile(restored));
  std::map<std::wstring, std::string> source = Snapshot(backup_);
  for (const auto& [name, bytes] : restored) {
    EXPECT_TRUE(bytes == source[name]) << "a half file: " << bytes.size() << " bytes";
  }
  EXPECT_EQ(LoadArchiver().busy(), FALSE);
}

INSTANTIATE_TEST_SUITE_P(HowItCloses, ArchiverCancelTest,
                         testing::Values(Close::kMessage, Close::kSystemCommand));

}  // namespace
