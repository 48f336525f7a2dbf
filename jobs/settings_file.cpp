#include "jobs/settings_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"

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
};

// In the order of the lines of a block. Every row whose word occurs in a line's key part takes the
// line's value.
const SettingsKey kSettingsKeys[] = {
    {"Title", ValueKind::Text, [](JobSlot& job) { return job.Title; }, TEXT_CAPACITY, nullptr},
    {"Comment", ValueKind::Text, [](JobSlot& job) { return job.Comment; }, TEXT_CAPACITY, nullptr},
    {"Backup", ValueKind::Text, [](JobSlot& job) { return job.Backup; }, TEXT_CAPACITY, nullptr},
    {"Store", ValueKind::Text, [](JobSlot& job) { return job.Store; }, TEXT_CAPACITY, nullptr},
    {"WildName", ValueKind::Text, [](JobSlot& job) { return job.WildName; }, WILDNAME_CAPACITY,
     nullptr},
    {"Hour", ValueKind::Time, nullptr, 0, nullptr},
    {"Stop", ValueKind::Flag, nullptr, 0, [](JobSlot& job) { return &job.Stop; }},
    {"Update", ValueKind::Flag, nullptr, 0, [](JobSlot& job) { return &job.Update; }},
    {"WinEnd", ValueKind::Flag, nullptr, 0, [](JobSlot& job) { return &job.WinEnd; }},
    {"Every", ValueKind::Schedule, nullptr, 0, nullptr},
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

// One read: up to and including a line feed, at most kLineReadLimit bytes, or to the end of the
// bytes. Returns the number of bytes read, 0 at the end. NUL bytes are kept, so the parse below
// sees the line only up to the first of them.
int ReadLine(LineSource& source, char* line) {
  int length = 0;
  while (length < kLineReadLimit) {
    int c = NextByte(source);
    if (c == EOF)
      break;
    line[length++] = static_cast<char>(c);
    if (c == '\n')
      break;
  }
  line[length] = 0;
  return length;
}

// The single byte in front of the first "=" names the slot; anything but 1 to 9 means the slot on
// display. A line that starts with "=" has no such byte.
int SlotOfLine(const char* line, int32_t equals) {
  if (equals > 1) {
    char index = line[equals - 2];
    if (index >= '1' && index <= '9')
      return index - '1';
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
  } else if (first != '\r' && second == ':') {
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

void StoreValue(const SettingsKey& key, JobSlot& job, const char* line, int32_t value_at) {
  switch (key.kind) {
    case ValueKind::Text:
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
}

void ReadSettingsLine(const char* line) {
  if (line[0] == ';' || line[0] == '\r' || line[0] == '\n')
    return;
  int32_t equals = FindText(line, "=");
  if (equals == 0)
    return;
  int slot = SlotOfLine(line, equals);
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  // Key words count only in front of the "=", so a value that mentions one touches nothing else.
  char key[kLineCapacity];
  CopyPrefix(line, equals - 1, key);
  for (const SettingsKey& row : kSettingsKeys) {
    if (FindText(key, row.word) > 0)
      StoreValue(row, JobTable[slot], line, equals + 1);
  }
}

void ReadLines(LineSource& source) {
  char line[kLineCapacity];
  while (ReadLine(source, line) > 0)
    ReadSettingsLine(line);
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
void WriteFileSafely(const char* path, const std::string& text) {
  if (path == nullptr || path[0] == 0)
    return;
  platform::CurrentFileSystem().ReplaceFile(path, text.data(), text.size());
}

// ---- settings path

// A 0x5C that is the second byte of a double-byte character (as in "ソ") is no separator.
bool EndsInBackslash(const char* folder) {
  bool last_is_backslash = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(folder); *p != 0; ++p) {
    if (platform::IsShiftJisLeadByte(*p) && p[1] != 0) {
      ++p;
      last_is_backslash = false;
    } else {
      last_is_backslash = *p == '\\';
    }
  }
  return last_is_backslash;
}

}  // namespace

bool ComposeSettingsPath(const char* folder, char* path, int capacity) {
  if (capacity <= 0)
    return false;
  path[0] = 0;
  size_t folder_length = std::strlen(folder);
  if (folder_length == 0)
    return false;
  const char* separator = EndsInBackslash(folder) ? "" : "\\";
  size_t total = folder_length + std::strlen(separator) + std::strlen(kSettingsName);
  // A cut path would name another file: leave it empty instead.
  if (total >= static_cast<size_t>(capacity))
    return false;
  CopyText(path, capacity, folder);
  AppendText(path, capacity, separator);
  AppendText(path, capacity, kSettingsName);
  return true;
}

void InitSettingsPath() {
  if (!platform::CurrentFileSystem().GetCurrentFolder(StartFolder, TEXT_CAPACITY))
    StartFolder[0] = 0;
  ComposeSettingsPath(StartFolder, SettingsPath, TEXT_CAPACITY);
}

void ReadSettingsText(const char* data, size_t size) {
  LineSource source = {data, size, 0};
  ReadLines(source);
}

void ReadSettings(const char* path) {
  if (path == nullptr || path[0] == 0)
    return;
  std::string contents;
  if (!platform::CurrentFileSystem().ReadFile(path, contents))
    return;
  ReadSettingsText(contents.data(), contents.size());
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

void WriteSettings() {
  WriteFileSafely(SettingsPath, SettingsText());
}

void WriteJobRecord(const char* path, int slot) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  WriteFileSafely(path, JobRecordText(slot));
}
