#include "jobs/settings_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "jobs/job_table.h"
#include "jobs/program_texts.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"
#include "platform/user.h"

namespace {

// The longest line the writer makes is "Comment1=" + 259 bytes + CR LF = 270 bytes; reading up to
// 272 at a time brings every such line back whole. A longer line still splits into pieces.
constexpr int kLineReadLimit = 272;
constexpr int kLineCapacity = kLineReadLimit + 2;
// Stop, Update, WinEnd: the number in the value's first two bytes.
constexpr int32_t kFlagBytes = 2;
constexpr char kSettingsName[] = "Kelvane.ini";
// One key line before its line feeds become CR LF: the longest key word, a digit, "=", the
// longest value (259 bytes) and LF, with room to spare.
constexpr int kLineWriteCapacity = 320;

enum class ValueKind { Text, Time, Flag, Schedule };

struct SettingsKey {
  const char* word;
  ValueKind kind;
  char* (*text)(JobSlot& job);     // Text: the field
  int capacity;                    // Text: its size with the NUL
  int32_t* (*flag)(JobSlot& job);  // Flag: the field
  bool whole;                      // Text: a value that does not fit is refused, never cut
};

// In the order of the lines of a block. Every row whose word occurs in a line's key part takes the
// line's value.
const SettingsKey kSettingsKeys[] = {
    {"Title", ValueKind::Text, [](JobSlot& job) { return job.Title; }, TEXT_CAPACITY, nullptr,
     true},
    {"Comment", ValueKind::Text, [](JobSlot& job) { return job.Comment; }, TEXT_CAPACITY, nullptr,
     false},
    {"Backup", ValueKind::Text, [](JobSlot& job) { return job.Backup; }, TEXT_CAPACITY, nullptr,
     true},
    {"Store", ValueKind::Text, [](JobSlot& job) { return job.Store; }, TEXT_CAPACITY, nullptr,
     true},
    {"WildName", ValueKind::Text, [](JobSlot& job) { return job.WildName; }, WILDNAME_CAPACITY,
     nullptr, false},
    {"Hour", ValueKind::Time, nullptr, 0, nullptr, false},
    {"Stop", ValueKind::Flag, nullptr, 0, [](JobSlot& job) { return &job.Stop; }, false},
    {"Update", ValueKind::Flag, nullptr, 0, [](JobSlot& job) { return &job.Update; }, false},
    {"WinEnd", ValueKind::Flag, nullptr, 0, [](JobSlot& job) { return &job.WinEnd; }, false},
    {"Every", ValueKind::Schedule, nullptr, 0, nullptr, false},
};

// ---- reading

// The bytes of the whole file, read one at a time as from a stream.
struct LineSource {
  const char* data;
  size_t size;
  size_t next;
};

int NextByte(LineSource& source) {
  if (source.next >= source.size)
    return EOF;
  return static_cast<unsigned char>(source.data[source.next++]);
}

// One line without its end: CR LF, LF and CR each end a line, so no value keeps a line-end byte
// whatever system wrote the file. Returns the line's length; -1 at the end of the bytes. A line
// longer than kLineReadLimit keeps its first kLineReadLimit bytes in line, and its length is told
// in full, so that the caller can skip it whole rather than take its tail for a line. NUL bytes
// are kept: the parse below sees the line only up to the first of them.
long ReadLine(LineSource& source, char* line) {
  if (source.next >= source.size)
    return -1;
  long length = 0;
  for (int c = NextByte(source); c != EOF; c = NextByte(source)) {
    if (c == '\n')
      break;
    if (c == '\r') {
      if (source.next < source.size && source.data[source.next] == '\n')
        ++source.next;
      break;
    }
    if (length < kLineReadLimit)
      line[length] = static_cast<char>(c);
    ++length;
  }
  line[length < kLineReadLimit ? length : kLineReadLimit] = 0;
  return length;
}

// How the lines of one read are sorted out; a file that is not empty and gives only unreadable
// lines is no settings file Kelvane wrote (UTF-16, damaged to binary).
struct ReadTally {
  int stored = 0;                        // lines that set a field
  int unreadable = 0;                    // lines with no key, no "=", or a NUL first
  const SettingsKey* refused = nullptr;  // the first text whose value did not fit its field
};

// Where the lines of a read go. A job record fills only the slot on display, held apart in
// record until the whole file has been read.
struct ReadTarget {
  bool job_record;
  JobSlot* record;
};

// The single byte in front of the first "=" names the slot; anything but 1 to 9 means the slot on
// display. A line that starts with "=" has no such byte. -1 for a line that a job record ignores.
int SlotOfLine(const char* line, int32_t equals, const ReadTarget& target) {
  if (equals > 1) {
    char index = line[equals - 2];
    if (index >= '1' && index <= '9')
      return target.job_record ? -1 : index - '1';
  }
  return CurrentSlot;
}

// Two-character texts sit at bytes 1-2 and 4-5. A one-character or empty hour text is found by its
// colon, so that everything the writer writes comes back as it was.
void StoreTime(JobSlot& job, const char* line, int32_t value_at) {
  char first = line[value_at - 1];
  char second = first != 0 ? line[value_at] : 0;
  if (first == ':') {
    job.Hour[0] = 0;
    CopyField(line, value_at + 1, TIME_CAPACITY - 1, job.Minute);
  } else if (second == ':') {
    CopyField(line, value_at, 1, job.Hour);
    CopyField(line, value_at + 2, TIME_CAPACITY - 1, job.Minute);
  } else {
    CopyField(line, value_at, TIME_CAPACITY - 1, job.Hour);
    CopyField(line, value_at + 3, TIME_CAPACITY - 1, job.Minute);
  }
}

// The mode in front of the "/", then one day flag per byte behind it; without "/" the days stay.
void StoreSchedule(JobSlot& job, const char* line, int32_t value_at) {
  char value[kLineCapacity];
  CopyField(line, value_at, kLineCapacity - 1, value);
  job.Every = ParseDecimal(value);
  int32_t slash = FindText(value, "/");
  if (slash == 0)
    return;
  for (int day = 0; day < DAY_COUNT; ++day) {
    char flag[2];
    CopyField(value, slash + 1 + day, 1, flag);
    job.Days[day] = flag[0] >= '0' && flag[0] <= '9' ? flag[0] - '0' : 0;
  }
}

// A Title, Backup or Store cut to its field would name another file or folder: such a value is
// refused whole and the field keeps what it held. A Comment or WildName is cut as it always was.
bool FitsField(const SettingsKey& key, const char* value) {
  return !key.whole || std::strlen(value) < static_cast<size_t>(key.capacity);
}

// False when the value was refused.
bool StoreValue(const SettingsKey& key, JobSlot& job, const char* line, int32_t value_at) {
  switch (key.kind) {
    case ValueKind::Text:
      if (!FitsField(key, line + value_at - 1))
        return false;
      CopyField(line, value_at, key.capacity - 1, key.text(job));
      break;
    case ValueKind::Time:
      StoreTime(job, line, value_at);
      break;
    case ValueKind::Flag: {
      char number[kFlagBytes + 1];
      CopyField(line, value_at, kFlagBytes, number);
      *key.flag(job) = ParseDecimal(number);
      break;
    }
    case ValueKind::Schedule:
      StoreSchedule(job, line, value_at);
      break;
  }
  return true;
}

void Refuse(ReadTally& tally, const SettingsKey& key) {
  if (tally.refused == nullptr)
    tally.refused = &key;
}

// whole is false for a line that was longer than the buffer: what it holds is only its start, and
// nothing of it is stored, but a text key it names is refused as too long.
void ReadSettingsLine(const char* line, bool whole, const ReadTarget& target, ReadTally& tally) {
  if (line[0] == ';')
    return;
  int32_t equals = FindText(line, "=");
  if (equals == 0) {
    ++tally.unreadable;
    return;
  }
  int slot = SlotOfLine(line, equals, target);
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  JobSlot& job = target.job_record ? *target.record : JobTable[slot];
  // Key words count only in front of the "=", so a value that mentions one touches nothing else.
  char key[kLineCapacity];
  CopyPrefix(line, equals - 1, key);
  bool known = false;
  bool stored = false;
  for (const SettingsKey& row : kSettingsKeys) {
    if (FindText(key, row.word) == 0)
      continue;
    known = true;
    if (!whole) {
      if (row.kind == ValueKind::Text)
        Refuse(tally, row);
    } else if (StoreValue(row, job, line, equals + 1)) {
      stored = true;
    } else {
      Refuse(tally, row);
    }
  }
  if (stored)
    ++tally.stored;
  else if (!known)
    ++tally.unreadable;
}

ReadTally ReadLines(const char* data, size_t size, const ReadTarget& target) {
  LineSource source = {data, size, 0};
  ReadTally tally;
  char line[kLineCapacity];
  for (long length = ReadLine(source, line); length >= 0; length = ReadLine(source, line)) {
    if (length == 0)
      continue;  // an empty line
    if (line[0] == 0)
      ++tally.unreadable;
    else
      ReadSettingsLine(line, length <= kLineReadLimit, target, tally);
  }
  return tally;
}

// ---- writing

// Appends line with every line feed as CR LF, those inside a value too: a value read from a file
// with bare line feeds keeps its LF as its last byte, and written back raw it would keep the file
// in that form for good.
void AppendCrLf(std::string& text, const char* line) {
  char previous = 0;
  for (const char* c = line; *c != 0; previous = *c++) {
    if (*c == '\n' && previous != '\r')
      text += '\r';
    text += *c;
  }
}

// Explicit CR LF, so every build writes the same bytes.
void WriteKeyLine(std::string& text, const SettingsKey& key, JobSlot& job, int index) {
  char line[kLineWriteCapacity];
  switch (key.kind) {
    case ValueKind::Text:
      std::snprintf(line, sizeof line, "%s%d=%.*s\n", key.word, index, key.capacity - 1,
                    key.text(job));
      break;
    case ValueKind::Time:
      std::snprintf(line, sizeof line, "%s%d=%.*s:%.*s\n", key.word, index, TIME_CAPACITY - 1,
                    job.Hour, TIME_CAPACITY - 1, job.Minute);
      break;
    case ValueKind::Flag:
      std::snprintf(line, sizeof line, "%s%d=%d\n", key.word, index,
                    static_cast<int>(*key.flag(job)));
      break;
    case ValueKind::Schedule:
      std::snprintf(line, sizeof line, "%s%d=%d/%d%d%d%d%d%d%d\n", key.word, index,
                    static_cast<int>(job.Every), static_cast<int>(job.Days[0]),
                    static_cast<int>(job.Days[1]), static_cast<int>(job.Days[2]),
                    static_cast<int>(job.Days[3]), static_cast<int>(job.Days[4]),
                    static_cast<int>(job.Days[5]), static_cast<int>(job.Days[6]));
      break;
  }
  AppendCrLf(text, line);
}

void WriteBlock(std::string& text, int slot, int index) {
  for (const SettingsKey& key : kSettingsKeys)
    WriteKeyLine(text, key, JobTable[slot], index);
  text += "\r\n";
}

// The whole file goes to the file system at once, which writes it beside the target and only then
// puts it in the target's place: a failure at any step leaves the old file exactly as it was, and
// a read-only target is left alone.
bool WriteFileSafely(const char* path, const std::string& text) {
  if (path == nullptr || path[0] == 0)
    return false;
  return platform::CurrentFileSystem().ReplaceFile(path, text.data(), text.size());
}

// ---- a settings file that could not be read

// Its bytes are run state (UnreadableSettings, jobs/run_state.h).

constexpr char kKeptName[] = "Kelvane.kept";
constexpr char kKeptExtension[] = ".ini";
constexpr int kKeptNames = 99;

// "Kelvane.kept.ini", then "Kelvane.kept2.ini" and on, beside the settings file: the first name
// that nothing holds yet, so that an earlier kept file is never written over.
bool FreeKeptPath(char* path, int capacity) {
  size_t folder_length = platform::ShiftJisFolderLength(SettingsPath);
  if (folder_length == std::string_view::npos)
    return false;
  std::string folder(SettingsPath, folder_length);
  for (int number = 1; number <= kKeptNames; ++number) {
    std::string name = kKeptName;
    if (number > 1)
      name += std::to_string(number);
    name += kKeptExtension;
    if (!platform::JoinShiftJisPath(folder, name, path, static_cast<size_t>(capacity)))
      return false;
    if (platform::CurrentFileSystem().GetAttributes(path) == platform::kInvalidAttributes)
      return true;
  }
  path[0] = 0;
  return false;
}

}  // namespace

bool ComposeSettingsPath(const char* folder, char* path, int capacity) {
  if (capacity <= 0)
    return false;
  path[0] = 0;
  size_t folder_length = std::strlen(folder);
  if (folder_length == 0)
    return false;
  // A cut path would name another file: the join leaves it empty instead.
  return platform::JoinShiftJisPath(std::string_view(folder, folder_length), kSettingsName, path,
                                    static_cast<size_t>(capacity));
}

void InitSettingsPath() {
  if (!platform::CurrentFileSystem().GetCurrentFolder(StartFolder, TEXT_CAPACITY))
    StartFolder[0] = 0;
  ComposeSettingsPath(StartFolder, SettingsPath, TEXT_CAPACITY);
}

void ReadSettingsText(const char* data, size_t size) {
  ReadLines(data, size, ReadTarget{false, nullptr});
}

void ReadSettings(const char* path) {
  if (path == nullptr || path[0] == 0)
    return;
  std::string contents;
  if (!platform::CurrentFileSystem().ReadFile(path, contents))
    return;
  ReadTally tally = ReadLines(contents.data(), contents.size(), ReadTarget{false, nullptr});
  bool readable =
      contents.empty() || tally.stored > 0 || tally.refused != nullptr || tally.unreadable == 0;
  if (!readable && std::strcmp(path, SettingsPath) == 0) {
    UnreadableSettings.found = true;
    UnreadableSettings.kept = false;
    UnreadableSettings.contents = std::move(contents);
  }
}

int KeepUnreadableSettings(char* kept_path, int capacity) {
  if (capacity > 0)
    kept_path[0] = 0;
  if (!UnreadableSettings.found)
    return 0;
  char path[TEXT_CAPACITY];
  if (!FreeKeptPath(path, TEXT_CAPACITY) ||
      !platform::CurrentFileSystem().ReplaceFile(path, UnreadableSettings.contents.data(),
                                                 UnreadableSettings.contents.size()))
    return -1;
  UnreadableSettings.found = false;
  UnreadableSettings.kept = true;
  UnreadableSettings.contents.clear();
  CopyText(kept_path, capacity, path);
  return 1;
}

JobRecordLoad ReadJobRecord(const char* path, const char** refused_key) {
  if (refused_key != nullptr)
    *refused_key = nullptr;
  std::string contents;
  if (path == nullptr || path[0] == 0 || !platform::CurrentFileSystem().ReadFile(path, contents))
    return JobRecordLoad::kNotRead;
  JobSlot record = JobTable[CurrentSlot];
  ReadTally tally = ReadLines(contents.data(), contents.size(), ReadTarget{true, &record});
  if (tally.refused != nullptr) {
    if (refused_key != nullptr)
      *refused_key = tally.refused->word;
    return JobRecordLoad::kTooLong;
  }
  JobTable[CurrentSlot] = record;
  return JobRecordLoad::kLoaded;
}

std::string SettingsText() {
  std::string text;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    if (JobTable[slot].Title[0] != 0)
      WriteBlock(text, slot, slot + 1);
  }
  return text;
}

std::string JobRecordText(int slot) {
  std::string text;
  if (slot >= 0 && slot < SLOT_COUNT)
    WriteBlock(text, slot, 0);
  return text;
}

bool WriteSettings() {
  // The unreadable file goes nowhere before its bytes are safe under another name.
  if (UnreadableSettings.found) {
    char kept[TEXT_CAPACITY];
    if (KeepUnreadableSettings(kept, TEXT_CAPACITY) < 0)
      return false;
  }
  return WriteFileSafely(SettingsPath, SettingsText());
}

int TellSettingsWriteFailed(WindowHandle owner, const char* outcome, uint32_t buttons) {
  // The file system tells only that the write failed, not why: the likely causes are named.
  char text[TEXT_CAPACITY * 2];
  std::snprintf(text, sizeof text,
                "設定ファイル%sに書き込めませんでした（読み取り専用、ディスクがいっぱい、"
                "または他のプログラムが開いています）。\n%s",
                SettingsPath, outcome);
  return platform::CurrentUser().ShowMessage(owner, text, kMessageCaption,
                                             buttons | platform::kIconWarning);
}

void WriteJobRecord(const char* path, int slot) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  WriteFileSafely(path, JobRecordText(slot));
}

void TellKeptSettings() {
  char kept[TEXT_CAPACITY];
  int outcome = KeepUnreadableSettings(kept, TEXT_CAPACITY);
  if (outcome == 0)
    return;
  char text[TEXT_CAPACITY * 3];
  if (outcome > 0)
    std::snprintf(text, sizeof text,
                  "設定ファイル%sは読み取れない内容でした（UTF-16や壊れたファイルなど）。\n"
                  "元の内容はそのまま%sに残しました。\n設定は初めの状態から始まります。",
                  SettingsPath, kept);
  else
    std::snprintf(text, sizeof text,
                  "設定ファイル%sは読み取れない内容でした（UTF-16や壊れたファイルなど）。\n"
                  "元の内容を別の名前で残せなかったため、このファイルには書き込みません。",
                  SettingsPath);
  platform::CurrentUser().ShowMessage(nullptr, text, kMessageCaption,
                                      platform::kButtonsOk | platform::kIconWarning);
}
