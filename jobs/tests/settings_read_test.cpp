// Reading settings lines: which slot and which field a line reaches, and what bad input does.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "fakes/fake_user.h"
#include "jobs_test_support.h"

namespace {

using namespace std::string_literals;

using SettingsReadTest = jobs_test::FreshTable;

// Feeds settings text to the reader, from memory or through the fake file system, and compares the
// global JobTable with what the text should have produced. Later cases follow a file that cannot
// be understood through reading, the message to the user and the next write, and load single job
// records into the slot on display. JobTable, CurrentSlot and SettingsPath are shared by the cases
// of a loop, while the fixtures reset only once per test, so the loops that need a fresh table
// reset it themselves and set the slot or path afterwards.
void Read(const std::string& text) {
  ReadSettingsText(text.data(), text.size());
}

// Texts are compared as strings, up to their first NUL, so bytes left behind a terminator do not
// count; a memcmp of the slots would see them.
void ExpectSlotEquals(const JobSlot& actual, const JobSlot& expected, int slot) {
  SCOPED_TRACE(::testing::Message() << "slot " << slot);
  EXPECT_EQ(std::string(actual.Title), expected.Title);
  EXPECT_EQ(std::string(actual.Comment), expected.Comment);
  EXPECT_EQ(std::string(actual.Backup), expected.Backup);
  EXPECT_EQ(std::string(actual.Store), expected.Store);
  EXPECT_EQ(std::string(actual.WildName), expected.WildName);
  EXPECT_EQ(std::string(actual.Hour), expected.Hour);
  EXPECT_EQ(std::string(actual.Minute), expected.Minute);
  EXPECT_EQ(actual.Stop, expected.Stop);
  EXPECT_EQ(actual.Update, expected.Update);
  EXPECT_EQ(actual.WinEnd, expected.WinEnd);
  EXPECT_EQ(actual.Every, expected.Every);
  for (int day = 0; day < DAY_COUNT; ++day)
    EXPECT_EQ(actual.Days[day], expected.Days[day]);
  EXPECT_EQ(actual.Done, expected.Done);
}

// Every text field of every slot ends within its buffer.
void ExpectAllTerminated() {
  for (const JobSlot& job : JobTable) {
    // memchr stays inside the array, so a field without a terminator is reported instead of being
    // read past its end.
    EXPECT_NE(std::memchr(job.Title, 0, sizeof job.Title), nullptr);
    EXPECT_NE(std::memchr(job.Comment, 0, sizeof job.Comment), nullptr);
    EXPECT_NE(std::memchr(job.Backup, 0, sizeof job.Backup), nullptr);
    EXPECT_NE(std::memchr(job.Store, 0, sizeof job.Store), nullptr);
    EXPECT_NE(std::memchr(job.WildName, 0, sizeof job.WildName), nullptr);
    EXPECT_NE(std::memchr(job.Hour, 0, sizeof job.Hour), nullptr);
    EXPECT_NE(std::memchr(job.Minute, 0, sizeof job.Minute), nullptr);
  }
}

// One input with the change it should make. The expect function edits a copy of the fresh table,
// so a field it does not mention must keep its start value. Slots are counted from 0 here but from
// 1 in the text: Title3 belongs to table[2].
struct LineCase {
  const char* name;
  std::string input;
  int current_slot;
  void (*expect)(JobSlot* table);  // applied to a fresh table: the whole table must match
};

// The longest Title the reader accepts; a 260-byte one is refused. It stands before kLineCases
// because constants of one file are initialised in order and the cases use it.
const std::string kTitle259(259, 't');

// The slot comes from the single byte before the =: Title12 ends in 2 and reaches t[1]. A 0 or no
// digit selects CurrentSlot, so Title10 with slot 4 on display reaches t[4].
const LineCase kLineCases[] = {
    {"index digit picks the slot", "Title3=x\r\n", 0,
     [](JobSlot* t) { CopyText(t[2].Title, "x"); }},
    {"only the byte before = counts", "Title12=x\r\n", 0,
     [](JobSlot* t) { CopyText(t[1].Title, "x"); }},
    {"index 0 means the slot on display", "Title10=x\r\n", 4,
     [](JobSlot* t) { CopyText(t[4].Title, "x"); }},
    {"no index means the slot on display", "Title=x\r\n", 3,
     [](JobSlot* t) { CopyText(t[3].Title, "x"); }},
    {"a record at start-up fills slot 1", "Title0=x\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].Title, "x"); }},
    {"key words are case-sensitive", "title1=x\r\n", 0, [](JobSlot*) {}},
    {"comment lines are skipped", ";Title1=x\r\n", 0, [](JobSlot*) {}},
    {"lines without = are skipped", "Title1 x\r\n", 0, [](JobSlot*) {}},
    {"a key word in the value touches nothing", "Comment1=see Title3=old\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].Comment, "see Title3=old"); }},
    {"Backup in a Store value stays a Store", "Store1=D:\\Backup\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].Store, "D:\\Backup"); }},
    {"every key word in the key part takes the value", "TitleStore2=v\r\n", 0,
     [](JobSlot* t) {
       // Key words are searched for anywhere before the =, so TitleStore2 matches twice and both
       // fields of slot 2 take the value.
       CopyText(t[1].Title, "v");
       CopyText(t[1].Store, "v");
     }},
    {"a later line overrides an earlier one", "Title1=a\r\nTitle1=b\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].Title, "b"); }},
    {"a Title of 259 bytes fits", "Title1=" + kTitle259 + "\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].Title, kTitle259.c_str()); }},
    {"a longer Title is refused, never cut", "Title1=a\r\nTitle1=" + kTitle259 + "xyz\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].Title, "a"); }},
    {"so are a longer Backup and Store", "Backup1=" + kTitle259 + "x\nStore1=" + kTitle259 + "x\n",
     0, [](JobSlot*) {}},
    {"a longer Comment is cut", "Comment1=" + kTitle259 + "xyz\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].Comment, kTitle259.c_str()); }},
    {"WildName is cut to 127 bytes", "WildName1=" + std::string(200, 'w') + "\r\n", 0,
     [](JobSlot* t) { CopyText(t[0].WildName, std::string(127, 'w').c_str()); }},
    {"Every with days", "Every1=0/0111110\r\n", 0,
     [](JobSlot* t) {
       // The flags after the slash are counted from day 0: in 0111110 the bytes 1 to 5 are set,
       // while days 0 and 6 stay 0.
       t[0].Every = 0;
       for (int day = 1; day <= 5; ++day)
         t[0].Days[day] = 1;
     }},
    {"Every with two days", "Every1=0/01\r\n", 0,
     [](JobSlot* t) {
       t[0].Every = 0;
       t[0].Days[1] = 1;
     }},
    {"Every without / keeps the days", "Every1=0/1111111\r\nEvery1=1\r\n", 0,
     [](JobSlot* t) {
       // The second line has no slash, so it changes Every from 0 to 1 and leaves the seven flags
       // of the first line standing.
       t[0].Every = 1;
       for (int32_t& day : t[0].Days)
         day = 1;
     }},
    {"day flags are one byte each, digits only", "Every1=12/x9-+\r\n", 0,
     [](JobSlot* t) {
       // The number before the slash may have several digits, but each flag is one byte: x, - and
       // + count as 0, and 9 is stored as 9, not reduced to 1.
       t[0].Every = 12;
       t[0].Days[1] = 9;
     }},
    {"Hour hh:mm", "Hour1=07:05\r\n", 0,
     [](JobSlot* t) {
       CopyText(t[0].Hour, "07");
       CopyText(t[0].Minute, "05");
     }},
    {"Hour leaves its third byte alone", "Hour1=1234x\r\n", 0,
     [](JobSlot* t) {
       // Without a colon the third byte is passed over: 1234x gives 12, drops the 3 and takes 4x.
       // The bytes are not checked for being digits.
       CopyText(t[0].Hour, "12");
       CopyText(t[0].Minute, "4x");
     }},
    {"a short Hour value gives short texts", "Hour1=7\r\n", 0,
     [](JobSlot* t) {
       // The value ends before any minute starts, so Minute becomes an empty text instead of
       // keeping its old one.
       CopyText(t[0].Hour, "7");
       CopyText(t[0].Minute, "");
     }},
    {"Stop 1", "Stop1=1\r\n", 0, [](JobSlot* t) { t[0].Stop = 1; }},
    {"Stop without digits", "Stop1=yes\r\n", 0, [](JobSlot* t) { t[0].Stop = 0; }},
    {"Stop reads two bytes", "Stop1=123\r\n", 0, [](JobSlot* t) { t[0].Stop = 12; }},
    {"Stop with a sign", "Stop1=-1\r\n", 0, [](JobSlot* t) { t[0].Stop = -1; }},
    {"Update and WinEnd", "Update1=0\r\nWinEnd1=1\r\n", 0,
     [](JobSlot* t) {
       t[0].Update = 0;
       t[0].WinEnd = 1;
     }},
    {"a value may contain =", "Comment2=a=b\r\n", 0,
     [](JobSlot* t) { CopyText(t[1].Comment, "a=b"); }},
    {"LF alone ends a line", "Title1=abc\nStop1=1\nEvery1=0/1\n", 0,
     [](JobSlot* t) {
       CopyText(t[0].Title, "abc");
       t[0].Stop = 1;
       t[0].Every = 0;
       t[0].Days[0] = 1;
     }},
    {"CR alone ends a line", "Title1=abc\rStop1=1\rEvery1=0/1\r", 0,
     [](JobSlot* t) {
       CopyText(t[0].Title, "abc");
       t[0].Stop = 1;
       t[0].Every = 0;
       t[0].Days[0] = 1;
     }},
    {"mixed line ends, empty lines of each kind", "\r\n\n\rTitle1=a\r\r\nStore1=b\n\rHour1=7:05\r",
     0,
     [](JobSlot* t) {
       CopyText(t[0].Title, "a");
       CopyText(t[0].Store, "b");
       // The colon ends the hour after one digit too: 7:05 gives 7 and 05, where fixed positions
       // would give 7: and 5.
       CopyText(t[0].Hour, "7");
       CopyText(t[0].Minute, "05");
     }},
    {"no line end at the end of the file", "Title1=abc", 0,
     [](JobSlot* t) { CopyText(t[0].Title, "abc"); }},
    {"an empty value", "Title1=\r\n", 0, [](JobSlot*) {}},
    {"a line starting with = changes nothing", "=x\r\n=Title\r\n=\r\n", 2, [](JobSlot*) {}},
    {"a NUL ends the line for the parse", "Title1=ab\0cd\r\nStop1=1\r\n"s, 0,
     [](JobSlot* t) {
       // The NUL hides cd from the parse, yet the line still runs to its CR LF, so Stop1 is read
       // as a line of its own. The s suffix of the input keeps the bytes behind the NUL, which a
       // plain literal would lose.
       CopyText(t[0].Title, "ab");
       t[0].Stop = 1;
     }},
    {"a line starting with NUL is skipped", "\0Title1=x\r\n"s, 0, [](JobSlot*) {}},
    {"empty input", "", 0, [](JobSlot*) {}},
};

TEST_F(SettingsReadTest, EachLineReachesExactlyItsSlotAndFields) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    // The order matters: reset, then the slot on display, then the copy, so that the expected
    // table and the real one start from the same state.
    ResetJobTable();
    CurrentSlot = c.current_slot;
    JobSlot expected[SLOT_COUNT];
    std::memcpy(expected, JobTable, sizeof expected);
    c.expect(expected);
    Read(c.input);
    // The whole table is compared, so a value that lands in a wrong slot shows up there as well as
    // in the slot that missed it.
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
      ExpectSlotEquals(JobTable[slot], expected[slot], slot);
  }
}

TEST_F(SettingsReadTest, EveryLineTheWriterCanWriteReadsBackWhole) {
  // 9 + 259 + 2 = 270 bytes; the tail of the comment looks like a Title line.
  std::string comment = std::string(248, 'c') + " Title3=old";
  ASSERT_EQ(comment.size(), 259u);
  // A reader with room for less than the 270 bytes would take the tail for a line of its own and
  // put old into the third slot. The Title1 line shows that reading goes on at the right place.
  Read("Comment1=" + comment + "\r\nTitle1=next\r\n");
  EXPECT_EQ(std::string(JobTable[0].Comment), comment);
  EXPECT_STREQ(JobTable[2].Title, "");
  EXPECT_STREQ(JobTable[0].Title, "next");
}

TEST_F(SettingsReadTest, ALineLongerThan272BytesIsSkippedWholeTailIncluded) {
  // Its tail looks like a line of its own; it is not one, whatever line end follows.
  std::string head = "Comment1=" + std::string(263, 'c');
  // 9 + 263 = 272 bytes, so Store2 below starts exactly where a reader working in pieces of 272
  // bytes would begin a new line.
  ASSERT_EQ(head.size(), 272u);
  for (const char* end : {"\r\n", "\n", "\r", ""}) {
    SCOPED_TRACE(::testing::PrintToString(end));
    ResetJobTable();
    Read(head + "Store2=D:\\x" + end + "Title3=next" + end);
    EXPECT_STREQ(JobTable[0].Comment, "");
    EXPECT_STREQ(JobTable[1].Store, "");
    // With no line end at all, Title3=next is still part of the over-long line and is skipped with
    // it.
    EXPECT_STREQ(JobTable[2].Title, end[0] != 0 ? "next" : "");
  }
  // 272 bytes and no more is still a line.
  Read(head + "\r\n");
  // The line is accepted at 272 bytes, then the Comment rule applies: of its 263 bytes the first
  // 259 are kept.
  EXPECT_EQ(std::string(JobTable[0].Comment), std::string(259, 'c'));
}

TEST_F(SettingsReadTest, ShortDayListReadsZeroWhateverTheLineBeforeLeft) {
  // The first line is 7 + 265 = 272 bytes, the longest one read, and consists mostly of ones. Its
  // Title is refused, but a day list read past its own end could pick up those ones from a reused
  // buffer.
  Read("Title1=" + std::string(265, '1') + "\r\nEvery1=0/01\r\n");
  const int32_t expected[DAY_COUNT] = {0, 1, 0, 0, 0, 0, 0};
  for (int day = 0; day < DAY_COUNT; ++day)
    EXPECT_EQ(JobTable[0].Days[day], expected[day]);
}

TEST_F(SettingsReadTest, TenMegabyteLineWithoutEndIsSkipped) {
  std::string huge = "Title1=" + std::string(10 * 1024 * 1024, 'a');
  // Skipping has to stop at the LF, or the short line after the huge one would be lost too.
  Read(huge + "\nTitle2=b\n");
  EXPECT_STREQ(JobTable[0].Title, "");
  EXPECT_STREQ(JobTable[1].Title, "b");
  ExpectAllTerminated();
}

TEST_F(SettingsReadTest, BinaryBytesLeaveEveryFieldTerminated) {
  std::string bytes;
  for (int round = 0; round < 64; ++round) {
    // 37 is odd, so each round goes through all 256 byte values once, NUL, CR and LF among them,
    // and round shifts where they fall.
    for (int c = 0; c < 256; ++c)
      bytes += static_cast<char>((c * 37 + round) & 0xFF);
    bytes += "Title" + std::to_string(round % 10) + "=\xFF\x83";
  }
  Read(bytes);
  ExpectAllTerminated();
  // A trail byte is taken as it stands: the reader knows nothing of double-byte characters.
  Read("Title1=\xff\x00\x83\r\n"s);
  // The NUL ends the value, so only the byte before it is stored and 0x83 is dropped.
  EXPECT_STREQ(JobTable[0].Title, "\xff");
}

using SettingsFileReadTest = jobs_test::FakeDisk;

TEST_F(SettingsFileReadTest, ReadsTheWholeFileThroughTheFileSystem) {
  // One long line split as a stream would split it, then the rest: the same as from memory.
  std::string text = "Comment1=" + std::string(263, 'c') + "Title2=Mail\r\nHour2=08:05\r\n";
  // Title2=Mail starts at byte 272 of the first line and belongs to it, so slot 2 gets no Title
  // although the next line sets its Hour.
  fs_.AddFile("C:\\work\\Kelvane.ini", text);
  ReadSettings("C:\\work\\Kelvane.ini");
  EXPECT_EQ(fs_.read, std::vector<std::string>{"C:\\work\\Kelvane.ini"});
  EXPECT_STREQ(JobTable[0].Comment, "");  // the over-long line, skipped whole
  EXPECT_STREQ(JobTable[1].Title, "");
  EXPECT_STREQ(JobTable[1].Hour, "08");
  EXPECT_STREQ(JobTable[1].Minute, "05");
}

TEST_F(SettingsFileReadTest, MissingLockedOrEmptyFilesChangeNothing) {
  fs_.AddFile("C:\\work\\empty.ini", "");
  fs_.AddFile("C:\\work\\locked.ini", "Title1=x\r\n");
  fs_.Lock("C:\\work\\locked.ini");
  fs_.AddFolder("C:\\work\\folder.ini");
  JobSlot fresh[SLOT_COUNT];
  std::memcpy(fresh, JobTable, sizeof fresh);
  for (const char* path : {"C:\\work\\missing.ini", "C:\\work\\empty.ini", "C:\\work\\locked.ini",
                           "C:\\work\\folder.ini", ""})
    ReadSettings(path);
  ReadSettings(nullptr);
  // One comparison after all six calls is enough, as the table is not reset between them and a
  // change made by an earlier call would still show.
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    ExpectSlotEquals(JobTable[slot], fresh[slot], slot);
}

// A settings file Kelvane cannot read: kept byte for byte under another name, told once.
class UnreadableSettingsTest : public jobs_test::FakeDisk {
 protected:
  void SetUp() override {
    // The base class resets the table and the run state, so the path is set after it.
    FakeDisk::SetUp();
    CopyText(SettingsPath, kSettings);
  }
  static constexpr const char* kSettings = "C:\\work\\Kelvane.ini";
  static constexpr const char* kKept = "C:\\work\\Kelvane.kept.ini";
  fakes::FakeUser user_;
  // Declared after user_, so it is built later and destroyed first, and its pointer stays valid
  // for its whole life.
  fakes::ScopedUser scoped_user_{&user_};
};

// Writes the little-endian byte order mark and then a zero byte after every character: T becomes
// 54 00. No key word is left in one piece, which makes the text unreadable as settings. This
// spelling is right for ASCII input only.
std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// A file is kept when it has content but no known key word is found. Empty lines and comments do
// not count as content, and a line that is too long but starts with a known key does not make the
// file unreadable.
TEST_F(UnreadableSettingsTest, UnreadableFilesAreKeptBeforeAnythingIsWrittenOverThem) {
  std::string binary;
  // 131 is odd, so the 512 bytes hold every byte value exactly twice.
  for (int c = 0; c < 512; ++c)
    binary += static_cast<char>((c * 131 + 7) & 0xFF);
  struct Case {
    const char* name;
    std::string contents;
    bool kept;
  } const cases[] = {
      {"UTF-16", Utf16("Title1=Documents\r\nBackup1=C:\\Work\r\n"), true},
      {"binary", binary, true},
      {"only unknown keys", "title1=x\r\nfoo=bar\r\n", true},
      {"CR LF", "Title1=a\r\nBackup1=C:\\a\r\n", false},
      {"LF", "Title1=a\nBackup1=C:\\a\n", false},
      {"CR", "Title1=a\rBackup1=C:\\a\r", false},
      {"empty", "", false},
      {"empty lines and comments", "\r\n;note\r\n\n", false},
      {"one line too long, nothing else", "Title1=" + std::string(300, 'x') + "\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetJobTable();
    CopyText(SettingsPath, kSettings);
    // A kept file left by the case before would occupy the name, and the next copy would go to
    // another one.
    fs_.Remove(kKept);
    fs_.AddFile(kSettings, c.contents);
    user_.messages.clear();
    ReadSettings(kSettings);
    // Reading only notes that a file was kept; this call shows the message and uses the note up,
    // so the second call must add nothing.
    TellKeptSettings();
    TellKeptSettings();  // told once
    EXPECT_EQ(fs_.Exists(kKept), c.kept);
    if (c.kept) {
      EXPECT_EQ(fs_.Contents(kKept), c.contents);
      ASSERT_EQ(user_.messages.size(), 1u);
      EXPECT_EQ(user_.messages[0].owner, nullptr);
      EXPECT_EQ(user_.messages[0].caption, "Kelvane Message");
      EXPECT_EQ(user_.messages[0].text,
                std::string("設定ファイル") + kSettings +
                    "は読み取れない内容でした（UTF-16や壊れたファイルなど）。\n"
                    "元の内容はそのまま" +
                    kKept + "に残しました。\n設定は初めの状態から始まります。");
    } else {
      EXPECT_TRUE(user_.messages.empty());
    }
    CopyText(JobTable[0].Title, "new");
    EXPECT_TRUE(WriteSettings());
    EXPECT_EQ(fs_.Contents(kSettings).substr(0, 11), "Title1=new\r");
    if (c.kept) {
      // Checked again after the write, which has replaced the settings file: the copy is now the
      // only place with the old contents.
      EXPECT_EQ(fs_.Contents(kKept), c.contents);
    }
  }
}

TEST_F(UnreadableSettingsTest, AnEarlierKeptFileIsNeverWrittenOver) {
  fs_.AddFile(kKept, "older");
  fs_.AddFile("C:\\work\\Kelvane.kept2.ini", "old");
  fs_.AddFile(kSettings, Utf16("Title1=x"));
  ReadSettings(kSettings);
  // The dialog's first write keeps the file itself when start-up did not.
  CopyText(JobTable[0].Title, "new");
  EXPECT_TRUE(WriteSettings());
  EXPECT_EQ(fs_.Contents(kKept), "older");
  EXPECT_EQ(fs_.Contents("C:\\work\\Kelvane.kept2.ini"), "old");
  // Both kept and kept2 are taken, so the search goes on to the first free number, 3.
  EXPECT_EQ(fs_.Contents("C:\\work\\Kelvane.kept3.ini"), Utf16("Title1=x"));
}

TEST_F(UnreadableSettingsTest, AFileThatCannotBeKeptIsNeverWrittenOver) {
  std::string utf16 = Utf16("Title1=x");
  fs_.AddFile(kSettings, utf16);
  // The copy fails, so the settings file remains the only place with the old contents. That is why
  // the write below has to be refused, while the message tells the user so.
  fs_.FailWritesEndingIn(".kept.ini");
  ReadSettings(kSettings);
  TellKeptSettings();
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text,
            std::string("設定ファイル") + kSettings +
                "は読み取れない内容でした（UTF-16や壊れたファイルなど）。\n"
                "元の内容を別の名前で残せなかったため、このファイルには書き込みません。");
  CopyText(JobTable[0].Title, "new");
  EXPECT_FALSE(WriteSettings());
  EXPECT_EQ(fs_.Contents(kSettings), utf16);
  EXPECT_STREQ(JobTable[0].Title, "new");  // the edit stays in memory
}

// In a record only the lines with index 0 count, and they go to the slot on display; in a settings
// file Title3 would reach the third slot. Loading is all or nothing: a Title that fits is not
// stored when a later Backup or Store is too long, and the name of the refused field is handed
// back.
TEST_F(UnreadableSettingsTest, AJobRecordFillsOnlyTheShownSlotAndOnlyWhenEveryValueFits) {
  const char record[] = "D:\\store\\daily.kvl";
  fs_.AddDrive("D:");
  CurrentSlot = 1;
  // 3 + 257 bytes, one more than a Backup can take.
  const std::string long_path = "C:\\" + std::string(257, 'b');  // 260 bytes
  struct Case {
    const char* name;
    std::string contents;
    JobRecordLoad load;
    const char* refused;
    const char* title;  // slot 1's Title afterwards; it starts as "shown"
  } const cases[] = {
      {"index 0", "Title0=daily\r\nStore0=D:\\s\r\n", JobRecordLoad::kLoaded, nullptr, "daily"},
      {"LF only", "Title0=daily\nStore0=D:\\s\n", JobRecordLoad::kLoaded, nullptr, "daily"},
      {"other indexes are ignored", "Title3=three\r\nStore0=D:\\s\r\nTitle1=one\r\n",
       JobRecordLoad::kLoaded, nullptr, "shown"},
      {"a Backup too long", "Title0=daily\r\nBackup0=" + long_path + "\r\nStore0=D:\\s\r\n",
       JobRecordLoad::kTooLong, "Backup", "shown"},
      {"a Title too long", "Title0=" + std::string(260, 't') + "\r\n", JobRecordLoad::kTooLong,
       "Title", "shown"},
      {"a line longer than any the writer makes",
       "Title0=daily\r\nStore0=D:\\" + std::string(300, 's') + "\r\n", JobRecordLoad::kTooLong,
       "Store", "shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetJobTable();
    CurrentSlot = 1;
    CopyText(JobTable[1].Title, "shown");
    fs_.AddFile(record, c.contents);
    // Starts as neither null nor a field name, so the check proves that a successful load sets it
    // to null rather than leaving it alone.
    const char* refused = "unset";
    EXPECT_EQ(ReadJobRecord(record, &refused), c.load);
    if (c.refused == nullptr) {
      EXPECT_EQ(refused, nullptr);
    } else {
      EXPECT_STREQ(refused, c.refused);
    }
    EXPECT_STREQ(JobTable[1].Title, c.title);
    // Empty after a refusal, so no part of the record has reached the slot.
    EXPECT_STREQ(JobTable[1].Store, c.load == JobRecordLoad::kLoaded ? "D:\\s" : "");
    EXPECT_STREQ(JobTable[1].Backup, "");
    // Slots 0 and 2 are where Title1 and Title3 would land under the rule for settings files.
    for (int slot : {0, 2, 3, 4, 5, 6, 7, 8})
      EXPECT_STREQ(JobTable[slot].Title, "") << slot;
  }
  // The second argument may be null when the caller does not need the field's name.
  EXPECT_EQ(ReadJobRecord("D:\\store\\missing.kvl", nullptr), JobRecordLoad::kNotRead);
}

TEST_F(UnreadableSettingsTest, AFailedWriteLeavesTheFileAndTheTable) {
  fs_.AddFile(kSettings, "Title1=old\r\n", platform::kAttributeReadOnly);
  CopyText(JobTable[0].Title, "new");
  // The read-only attribute makes the replacement fail; the caller learns of it from the result
  // alone.
  EXPECT_FALSE(WriteSettings());
  EXPECT_EQ(fs_.Contents(kSettings), "Title1=old\r\n");
  EXPECT_STREQ(JobTable[0].Title, "new");
  fs_.SetAttributes(kSettings, platform::kAttributeArchive);
  // The same table is written once the attribute is gone, so a failed write neither loses the edit
  // nor blocks later writes.
  EXPECT_TRUE(WriteSettings());
  EXPECT_EQ(fs_.Contents(kSettings).substr(0, 12), "Title1=new\r\n");
}

}  // namespace
