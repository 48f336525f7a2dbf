// Writing the settings file and job records: exact bytes, round trips, what the path is made of,
// and what a failed or refused write leaves behind, against the fake file system. The real disk's
// part (the temporary beside the target, the replace) is in settings_disk_test.cpp.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "jobs_test_support.h"

namespace {

// Block numbers count from 1, so blocks 1 and 4 belong to JobTable[0] and JobTable[3]. The gap
// between them is deliberate: it shows that a job keeps its slot when the slots before it are
// empty. The last line of a block packs Every and the seven day flags into one value, as in
// "2/0000000".
const char kExample[] =
    "Title1=Documents\r\n"
    "Comment1=working files\r\n"
    "Backup1=C:\\Work\r\n"
    "Store1=D:\\Archive\r\n"
    "WildName1=*.doc *.txt\r\n"
    "Hour1=12:30\r\n"
    "Stop1=0\r\n"
    "Update1=1\r\n"
    "WinEnd1=0\r\n"
    "Every1=0/0111110\r\n"
    "\r\n"
    "Title4=Mail\r\n"
    "Comment4=\r\n"
    "Backup4=C:\\Mail\r\n"
    "Store4=E:\\Keep\r\n"
    "WildName4=*.*\r\n"
    "Hour4=08:05\r\n"
    "Stop4=1\r\n"
    "Update4=0\r\n"
    "WinEnd4=1\r\n"
    "Every4=2/0000000\r\n"
    "\r\n";

// The first block of kExample with each index changed to 0: a record does not tell which slot its
// job came from.
const char kDocumentsRecord[] =
    "Title0=Documents\r\n"
    "Comment0=working files\r\n"
    "Backup0=C:\\Work\r\n"
    "Store0=D:\\Archive\r\n"
    "WildName0=*.doc *.txt\r\n"
    "Hour0=12:30\r\n"
    "Stop0=0\r\n"
    "Update0=1\r\n"
    "WinEnd0=0\r\n"
    "Every0=0/0111110\r\n"
    "\r\n";

constexpr char kTarget[] = "C:\\work\\Kelvane.ini";
constexpr char kExampleFile[] = "C:\\work\\example.ini";
constexpr char kRecord[] = "D:\\store\\Documents.kvl";

class SettingsWriteTest : public jobs_test::FakeDisk {
 protected:
  void SetUp() override {
    FakeDisk::SetUp();
    fs_.AddDrive("D:");
    fs_.AddFolder("D:\\store");
    // WriteSettings takes its target from SettingsPath, so the tests of this fixture need no
    // InitSettingsPath call.
    CopyText(SettingsPath, kTarget);
  }

  // Reads from a file other than kTarget, so what a test later finds at kTarget was put there by
  // WriteSettings.
  void ReadExample() {
    fs_.AddFile(kExampleFile, kExample);
    ReadSettings(kExampleFile);
  }
};

TEST_F(SettingsWriteTest, ExampleFileFillsSlotsOneAndFourAndWritesBackByteForByte) {
  ReadExample();
  const JobSlot& documents = JobTable[0];
  EXPECT_STREQ(documents.Title, "Documents");
  EXPECT_STREQ(documents.Comment, "working files");
  EXPECT_STREQ(documents.Backup, "C:\\Work");
  EXPECT_STREQ(documents.Store, "D:\\Archive");
  EXPECT_STREQ(documents.WildName, "*.doc *.txt");
  EXPECT_STREQ(documents.Hour, "12");
  EXPECT_STREQ(documents.Minute, "30");
  EXPECT_EQ(documents.Every, 0);
  const JobSlot& mail = JobTable[3];
  EXPECT_STREQ(mail.Title, "Mail");
  EXPECT_STREQ(mail.Comment, "");
  EXPECT_EQ(mail.Stop, 1);
  EXPECT_EQ(mail.Update, 0);
  EXPECT_EQ(mail.WinEnd, 1);
  EXPECT_EQ(mail.Every, 2);
  // Index 2 does not occur in the file, so this slot stays empty instead of Mail moving up into
  // it.
  EXPECT_STREQ(JobTable[1].Title, "");

  WriteSettings();
  EXPECT_EQ(fs_.Contents(kTarget), kExample);
  // The whole table goes out in one replacement of the target, not in one per job.
  EXPECT_EQ(fs_.replaced, std::vector<std::string>{kTarget});
  EXPECT_EQ(SettingsText(), kExample);
}

TEST_F(SettingsWriteTest, JobRecordOfSlotOneIsItsBlockWithIndexZero) {
  ReadExample();
  WriteJobRecord(kRecord, 0);
  EXPECT_EQ(fs_.Contents(kRecord), kDocumentsRecord);
  EXPECT_EQ(JobRecordText(0), kDocumentsRecord);
  // The last slot is 8, so 9 must give an empty text and not read behind the table.
  EXPECT_EQ(JobRecordText(9), "");
}

// The index 0 inside a record names no slot; CurrentSlot decides where the job goes, here
// JobTable[4].
TEST_F(SettingsWriteTest, DroppedRecordFillsTheSlotOnDisplay) {
  fs_.AddFile(kRecord, kDocumentsRecord);
  CurrentSlot = 4;
  ReadSettings(kRecord);
  EXPECT_STREQ(JobTable[4].Title, "Documents");
  EXPECT_STREQ(JobTable[4].WildName, "*.doc *.txt");
  // The day flags are "0111110", and their second digit belongs to Days[1].
  EXPECT_EQ(JobTable[4].Days[1], 1);
  EXPECT_STREQ(JobTable[0].Title, "");
  EXPECT_EQ(fs_.read, std::vector<std::string>{kRecord});
}

// The same bytes with bare line feeds: every text value read from it keeps an LF at its end.
std::string WithBareLineFeeds(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r')
      out += c;
  }
  return out;
}

// A line feed at the very start counts as bare too, since no carriage return can precede it: "\na"
// gives true, "a\r\n" false.
bool HasBareLineFeed(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      return true;
  }
  return false;
}

TEST_F(SettingsWriteTest, FileWithBareLineFeedsIsWrittenBackWithCrLfAtOnce) {
  const char lf_only[] = "C:\\work\\lf-only.ini";
  fs_.AddFile(lf_only, WithBareLineFeeds(kExample));
  ReadSettings(lf_only);
  EXPECT_STREQ(JobTable[0].Title, "Documents");  // a line feed ends the line, as CR LF does
  EXPECT_TRUE(WriteSettings());
  std::string first = fs_.Contents(kTarget);
  EXPECT_FALSE(HasBareLineFeed(first)) << first;
  EXPECT_EQ(first, kExample);
}

// Reads and rewrites one file twice. The check inside the loop already demands clean line ends
// after the first round; the exact bytes are compared after the second.
TEST_F(SettingsWriteTest, JobRecordWithBareLineFeedsHealsInTwoRounds) {
  fs_.AddFile(kRecord, WithBareLineFeeds(kDocumentsRecord));
  CurrentSlot = 0;
  for (int round = 0; round < 2; ++round) {
    ReadSettings(kRecord);
    WriteJobRecord(kRecord, 0);
    EXPECT_FALSE(HasBareLineFeed(fs_.Contents(kRecord))) << "round " << round;
  }
  EXPECT_EQ(fs_.Contents(kRecord), kDocumentsRecord);
}

// A record is written whatever the title, while WriteSettings leaves untitled slots out. The
// expected text also pins the values of an untouched slot: "*.*", 00:00, Update 1 and Every 2.
TEST_F(SettingsWriteTest, RecordIsWrittenForASlotWithoutTitle) {
  WriteJobRecord("D:\\store\\empty.kvl", 8);
  EXPECT_EQ(fs_.Contents("D:\\store\\empty.kvl"),
            "Title0=\r\nComment0=\r\nBackup0=\r\nStore0=\r\nWildName0=*.*\r\nHour0=00:00\r\n"
            "Stop0=0\r\nUpdate0=1\r\nWinEnd0=0\r\nEvery0=2/0000000\r\n\r\n");
}

// Tries one index past each end of the table, 9 and -1.
TEST_F(SettingsWriteTest, SlotOutsideTheTableWritesNoRecord) {
  WriteJobRecord(kRecord, 9);
  WriteJobRecord(kRecord, -1);
  EXPECT_TRUE(fs_.replaced.empty());
}

TEST_F(SettingsWriteTest, TableWithoutTitlesIsWrittenAsZeroBytes) {
  // The old content makes the test tell a file cut to zero bytes from one that was never written.
  fs_.AddFile(kTarget, kExample);
  // The title alone decides whether a slot is stored; a comment without one is dropped.
  CopyText(JobTable[2].Comment, "no title, not stored");
  WriteSettings();
  EXPECT_TRUE(fs_.Exists(kTarget));
  EXPECT_EQ(fs_.Contents(kTarget), "");
}

// Hour and minute are kept as text, not as numbers: "7" and "5" come back as "7:5", not padded to
// "07:05", and an empty half stays empty on its side of the colon.
TEST_F(SettingsWriteTest, HourAndMinuteTextsComeBackAsStored) {
  const struct {
    const char* hour;
    const char* minute;
    const char* line;
  } cases[] = {
      {"07", "05", "Hour1=07:05\r\n"}, {"12", "30", "Hour1=12:30\r\n"},
      {"7", "5", "Hour1=7:5\r\n"},     {"", "30", "Hour1=:30\r\n"},
      {"12", "5", "Hour1=12:5\r\n"},   {"7", "05", "Hour1=7:05\r\n"},
      {"", "", "Hour1=:\r\n"},         {"7", "", "Hour1=7:\r\n"},
      {"", "5", "Hour1=:5\r\n"},       {"12", "", "Hour1=12:\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResetJobTable();
    CopyText(SettingsPath, kTarget);
    CopyText(JobTable[0].Title, "t");
    CopyText(JobTable[0].Hour, c.hour);
    CopyText(JobTable[0].Minute, c.minute);
    WriteSettings();
    // The line is searched with its CR LF, so "Hour1=7:" cannot be satisfied by "Hour1=7:5".
    EXPECT_NE(fs_.Contents(kTarget).find(c.line), std::string::npos);
    // Empties the table again, so the texts compared below come from the file.
    ResetJobTable();
    ReadSettings(kTarget);
    EXPECT_STREQ(JobTable[0].Hour, c.hour);
    EXPECT_STREQ(JobTable[0].Minute, c.minute);
  }
}

TEST_F(SettingsWriteTest, LongestTextsComeBackWhole) {
  std::string longest(259, 'x');
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    JobSlot& job = JobTable[slot];
    CopyText(job.Title, longest.c_str());
    // The comment ends in text that looks like keys of the last slot. A reader that took the first
    // "Title9=" anywhere in the file would find it here, in the first block, and not in block 9.
    // The whole comment has 240 + 18 = 258 bytes.
    CopyText(job.Comment, (std::string(240, 'c') + "Title9=bad Stop9=1").c_str());
    CopyText(job.Backup, longest.c_str());
    CopyText(job.Store, longest.c_str());
    CopyText(job.WildName, std::string(127, 'w').c_str());
    job.Every = slot;
    // The modulo keeps the index within the week, as there are more slots than days: slot 8 sets
    // Days[1]. The value 9 shows that a day digit is carried through as it is, not reduced to 0 or
    // 1.
    job.Days[slot % DAY_COUNT] = 9;
  }
  JobSlot written[SLOT_COUNT];
  std::memcpy(written, JobTable, sizeof written);
  WriteSettings();
  ResetJobTable();
  ReadSettings(kTarget);
  // Compares raw memory, so the numbers, the day flags and even the bytes behind each terminating
  // NUL have to match, not just the texts.
  EXPECT_EQ(std::memcmp(written, JobTable, sizeof written), 0);
}

TEST_F(SettingsWriteTest, ReadOnlyTargetIsLeftUntouched) {
  fs_.AddFile(kRecord, "old record", platform::kAttributeReadOnly);
  fs_.AddFile(kTarget, "old settings", platform::kAttributeReadOnly);
  CopyText(JobTable[0].Title, "Documents");
  WriteJobRecord(kRecord, 0);
  WriteSettings();
  EXPECT_EQ(fs_.Contents(kRecord), "old record");
  EXPECT_EQ(fs_.Contents(kTarget), "old settings");
  EXPECT_STREQ(JobTable[0].Title, "Documents");
}

// A failed write may cost neither copy: the file keeps its earlier jobs whole, and the table keeps
// the job that could not be saved.
TEST_F(SettingsWriteTest, FailedWriteLeavesTheOldFileAndTheTable) {
  fs_.AddFile(kTarget, kExample);
  fs_.FailWritesEndingIn(".ini");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(fs_.Contents(kTarget), kExample);
  EXPECT_STREQ(JobTable[0].Title, "t");
}

TEST_F(SettingsWriteTest, MissingStoreFolderWritesNothing) {
  WriteJobRecord("D:\\missing\\Documents.kvl", 0);
  EXPECT_FALSE(fs_.Exists("D:\\missing\\Documents.kvl"));
  // The missing parent folder is not created on the way either.
  EXPECT_FALSE(fs_.Exists("D:\\missing"));
  EXPECT_TRUE(fs_.replaced.empty());
}

TEST_F(SettingsWriteTest, EmptySettingsPathWritesNothing) {
  // A NUL in the first byte is the "no path" state, the same one a start folder that is too long
  // leaves behind.
  SettingsPath[0] = 0;
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  WriteJobRecord("", 0);
  WriteJobRecord(nullptr, 0);
  EXPECT_TRUE(fs_.replaced.empty());
}

// An expected value of nullptr stands for the folder plus "\\Kelvane.ini", worked out in the loop.
// That suffix has 12 bytes: 247 + 12 = 259 still leaves room for the NUL, 248 + 12 = 260 does not.
TEST(ComposeSettingsPath, OneBackslashBetweenFolderAndName) {
  const struct {
    std::string folder;
    const char* expected;  // empty: it does not fit or there is no folder
  } cases[] = {
      {"C:\\Work", "C:\\Work\\Kelvane.ini"},
      {"C:\\", "C:\\Kelvane.ini"},
      {"C:\\表\\", "C:\\表\\Kelvane.ini"},
      // 0x5C as the second byte of a double-byte character is no separator.
      {"C:\\ソ", "C:\\ソ\\Kelvane.ini"},
      {"C:\\\x83\x5C", "C:\\\x83\x5C\\Kelvane.ini"},
      {"C:\\ｱ\\", "C:\\ｱ\\Kelvane.ini"},
      {"", ""},
      {std::string(247, 'f'), nullptr},
      {std::string(248, 'f'), ""},
  };
  for (const auto& c : cases) {
    // Left uninitialised on purpose of the check below: even when the path does not fit, the call
    // itself has to leave an empty text here, not a part of the path.
    char path[TEXT_CAPACITY];
    bool fits = ComposeSettingsPath(c.folder.c_str(), path, TEXT_CAPACITY);
    std::string expected = c.expected ? c.expected : c.folder + "\\Kelvane.ini";
    EXPECT_EQ(std::string(path), expected) << c.folder;
    EXPECT_EQ(fits, !expected.empty()) << c.folder;
  }
}

using InitSettingsPathTest = jobs_test::FakeDisk;

TEST_F(InitSettingsPathTest, SettingsFileLandsInTheStartFolder) {
  InitSettingsPath();
  EXPECT_STREQ(StartFolder, "C:\\work");
  EXPECT_STREQ(SettingsPath, "C:\\work\\Kelvane.ini");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  // A search with rfind from position 0 can match only there, so this means "starts with".
  EXPECT_EQ(fs_.Contents("C:\\work\\Kelvane.ini").rfind("Title1=t\r\n", 0), 0u);
}

TEST_F(InitSettingsPathTest, FolderEndingInADoubleByteCharacterGetsItsOwnBackslash) {
  // "ソ" in Shift_JIS, spelt out so that the case holds whatever the compiler does with literals.
  fs_.AddFolder("C:\\\x83\x5C");
  fs_.SetCurrentFolder("C:\\\x83\x5C");
  InitSettingsPath();
  // If the trailing 0x5C passed for a separator, the name would be glued to the folder's and the
  // file would land one level up, in C:\.
  EXPECT_STREQ(SettingsPath, "C:\\\x83\x5C\\Kelvane.ini");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(fs_.Contents("C:\\\x83\x5C\\Kelvane.ini").rfind("Title1=t\r\n", 0), 0u);
}

TEST_F(InitSettingsPathTest, StartFolderTooLongForThePathLeavesItEmpty) {
  for (size_t length : {247u, 248u}) {
    SCOPED_TRACE(length);
    ResetJobTable();
    // Three bytes of "C:\" plus length - 3 letters give a folder of exactly the wanted length.
    std::string deep = "C:\\" + std::string(length - 3, 'd');
    fs_.AddFolder(deep);
    fs_.SetCurrentFolder(deep);
    InitSettingsPath();
    // StartFolder holds both lengths; only the longer path built from it fails, and WriteSettings
    // then writes nothing.
    ASSERT_EQ(std::strlen(StartFolder), length);
    CopyText(JobTable[0].Title, "t");
    WriteSettings();
    EXPECT_EQ(fs_.Exists(deep + "\\Kelvane.ini"), length == 247u);
    EXPECT_EQ(SettingsPath[0] != 0, length == 247u);
  }
}

// When the folder is unknown, no path is made from the bare file name, which would point at
// whatever folder is current at the time of writing.
TEST_F(InitSettingsPathTest, CurrentFolderThatCannotBeReadLeavesBothEmpty) {
  fs_.SetCurrentFolder("C:\\" + std::string(300, 'd'));  // does not fit StartFolder
  InitSettingsPath();
  EXPECT_STREQ(StartFolder, "");
  EXPECT_STREQ(SettingsPath, "");
}

}  // namespace
