// The program's binder of UNLHA32.dll: the real library, a missing one, and one without ordinal 10.

#include <string>

#include "backup/archiver.h"
#include "backup/tests/backup_win_support.h"

namespace {

using namespace backup_win_test;

constexpr const char* kMissingText =
    "UNLHA32.DLLが見つからないか、読み込めません。kelvane.exeと同じフォルダにUNLHA32.DLLを置いて"
    "ください。";
constexpr const char* kOrdinalText =
    "UNLHA32.DLLに必要な関数（序数1と10）がありません。正しいUNLHA32.DLLを置いてください。";

TEST_F(BackupWinTest, BindsTheLibraryBesideTheProgram) {
  EXPECT_TRUE(CurrentArchiver().IsBound());
  EXPECT_EQ(ArchiverBusy(), 0);
  char output[64];
  EXPECT_EQ(ArchiverCommand(nullptr, "q", output, sizeof output), 0x801C);
}

// One way for binding to fail: the library path to try, and the text ArchiverUnboundText must give
// afterwards.
struct BindCase {
  const char* name;
  std::wstring path;
  const char* text;
};

TEST_F(BackupWinTest, AMissingLibraryOrOrdinalIsToldAndNothingElseHappens) {
  std::wstring ordinal_only = WinePathFromEnv(L"KELVANE_ORDINAL1_DLL");
  // Without the variable the test stops here, before the working binding is replaced.
  ASSERT_FALSE(ordinal_only.empty()) << "KELVANE_ORDINAL1_DLL is not set";
  const BindCase cases[] = {
      {"missing", scratch_.path() + L"\\UNLHA32.dll", kMissingText},
      {"ordinal 10 missing", ordinal_only, kOrdinalText},
  };
  File(L"a.doc");
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(BindArchiverAt(c.path.c_str()));
    EXPECT_FALSE(CurrentArchiver().IsBound());
    // ArchiverBusy gives 0 with nothing bound too, so it cannot tell an unusable library from an
    // idle one; RunRestore asks IsBound before it.
    EXPECT_EQ(ArchiverBusy(), 0);
    EXPECT_STREQ(ArchiverUnboundText(), c.text);

    BoxWatch watch = WithBoxWatcher([] { RunBackup(nullptr, 0, 0); });
    ASSERT_TRUE(watch.found);
    EXPECT_EQ(watch.caption, L"Kelvane Message");
    EXPECT_EQ(Cp932(watch.text),
              std::string("UNLHA32.DLLが使えないため、バックアップできません。\n") + c.text);
    // With quiet 0 the box is the only trace of this run; the quiet run below has no box and must
    // leave the same reason in the file.
    EXPECT_FALSE(Exists(store_ + L"\\Docs.rst"));

    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(
        MaskTime(Report()),
        std::string("[失敗]<time> UNLHA32.DLLが使えないため、バックアップできませんでした\r\n") +
            c.text);
    EXPECT_FALSE(Exists(Archive()));
    EXPECT_FALSE(HasRecord());
    // Removed so that the next case's check for an absent Docs.rst does not find this case's
    // report.
    DeleteFileW((store_ + L"\\Docs.rst").c_str());

    watch = WithBoxWatcher([] { RunRestore(nullptr, 0); });
    ASSERT_TRUE(watch.found);
    EXPECT_EQ(Cp932(watch.text),
              std::string("UNLHA32.DLLが使えないため、リストアできません。\n") + c.text);
  }
  // The failed binding is still the current one after the loop, so the real library is bound again
  // for whatever runs next in this process.
  EXPECT_TRUE(BindArchiver());
  EXPECT_TRUE(CurrentArchiver().IsBound());
}

}  // namespace
