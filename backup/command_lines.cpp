/*
 * Builds the archiver's command lines and the exclusion switches that end a backup line. The scan
 * must have filled LockedList first: BuildExclusionText turns its entries into the text that
 * FormatBackupLine takes as exclusion. A line too long for its buffer is refused and emptied, not
 * cut. The formatters do not test the fields they insert, so IsCommandSafe has to be asked
 * beforehand, as RunRestore does.
 */
#include "backup/command_lines.h"

#include <cstdio>
#include <cstring>

#include "backup/locked_scan.h"

namespace {

// snprintf into a buffer that must hold the whole line: a cut command line would archive or
// extract something else than the one asked for.
bool FormatWhole(char* line, int capacity, int needed) {
  // snprintf returns the length without the final zero, so needed equal to capacity is already a
  // cut line: 10 characters in 10 bytes keep only 9.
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
    // One piece that does not fit empties the whole text, since a shorter list would silently drop
    // a locked file's exclusion.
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
  // No space stands between pattern and exclusion because each exclusion piece brings its own
  // leading one.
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
  // Read as unsigned: in a signed char the Shift_JIS byte 0x83 would be negative and refused as a
  // control byte.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == '"' || *p < 0x20 || *p == 0x7F)
      return false;
    if (!wildcards && (*p == '*' || *p == '?'))
      return false;
  }
  return true;
}
