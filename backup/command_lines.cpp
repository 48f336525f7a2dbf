#include "backup/command_lines.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "backup/locked_scan.h"
#include "platform/shift_jis.h"

namespace {

// snprintf into a buffer that must hold the whole line: a cut command line would archive or
// extract something else than the one asked for.
bool FormatWhole(char* line, int capacity, int needed) {
  if (needed < 0 || needed >= capacity) {
    if (capacity > 0)
      line[0] = 0;
    return false;
  }
  return true;
}

}  // namespace

bool BuildExclusionText(const char* backup, char* text, int capacity) {
  if (capacity <= 0)
    return false;
  text[0] = 0;
  int length = 0;
  int count = LockedCount < kLockedLimit ? LockedCount : kLockedLimit - 1;
  for (int entry = 1; entry <= count; ++entry) {
    int needed = std::snprintf(text + length, static_cast<size_t>(capacity - length),
                               " \"-jx%s\\%s\"", backup, LockedList[entry]);
    if (needed < 0 || needed >= capacity - length) {
      text[0] = 0;
      return false;
    }
    length += needed;
  }
  return true;
}

bool FormatBackupLine(int32_t update, const char* store, const char* title, const char* backup,
                      const char* pattern, const char* exclusion, char* line, int capacity) {
  const char* format =
      update == 1 ? "u -d1r1 \"%s\\%s.lzh\" \"%s\\\" %s%s" : "a -d1r1 \"%s\\%s.lzh\" \"%s\\\" %s%s";
  int needed = std::snprintf(line, static_cast<size_t>(capacity), format, store, title, backup,
                             pattern, exclusion);
  return FormatWhole(line, capacity, needed);
}

bool FormatRestoreLine(int32_t update, const char* store, const char* title, const char* backup,
                       char* line, int capacity) {
  const char* format =
      update == 1 ? "x -d1 \"%s\\%s.lzh\" \"%s\\\" *.*" : "x -c1 \"%s\\%s.lzh\" \"%s\\\" *.*";
  int needed = std::snprintf(line, static_cast<size_t>(capacity), format, store, title, backup);
  return FormatWhole(line, capacity, needed);
}

bool IsCommandSafe(const char* text, bool wildcards) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == '"' || *p < 0x20 || *p == 0x7F)
      return false;
    if (!wildcards && (*p == '*' || *p == '?'))
      return false;
  }
  return true;
}

namespace {

// True when text has a single-byte character (never a trail byte) among forbidden, or a control
// byte; a colon is let through at offset colon_at only.
bool HasForbiddenCharacter(std::string_view text, const char* forbidden, size_t colon_at) {
  for (size_t at = 0; at < text.size(); at += platform::ShiftJisCharLength(text, at)) {
    if (platform::ShiftJisCharLength(text, at) == 2)
      continue;
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F || (c == ':' && at != colon_at) ||
        (c != ':' && std::strchr(forbidden, c) != nullptr))
      return true;
  }
  return false;
}

bool IsDeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (stem == device)
      return true;
  }
  bool numbered =
      stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0);
  return numbered && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool IsValidFileName(const char* name) {
  std::string_view text(name);
  if (text.empty() || HasForbiddenCharacter(text, "\\/:*?\"<>|", std::string_view::npos))
    return false;
  // The last character is a dot or a space only when its last byte is one and stands alone.
  size_t last = 0;
  for (size_t at = 0; at < text.size(); at += platform::ShiftJisCharLength(text, at))
    last = at;
  if (platform::ShiftJisCharLength(text, last) == 1 && (text[last] == '.' || text[last] == ' '))
    return false;
  return !IsDeviceName(text);
}

bool IsValidFolderPath(const char* path) {
  return !HasForbiddenCharacter(path, "*?\"<>|", 1);
}
