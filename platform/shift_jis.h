#pragma once
// Shift_JIS (code page 932) by the byte, for every part that walks or cuts such texts: the
// program, the archiver library and its DLL, natively and on Windows alike. Portable, no state.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace platform {

// True for the first byte of a double-byte character (0x81 to 0x9F and 0xE0 to 0xFC): the byte
// after it is the character's second half, and may look like '\\' or an ASCII letter.
constexpr bool IsShiftJisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The length of the character that starts at text[at]: 2 for a lead byte with a byte after it
// inside text, else 1. A lead byte at the very end stands alone.
constexpr size_t ShiftJisCharLength(std::string_view text, size_t at) {
  return IsShiftJisLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The length of the longest start of text that has at most limit bytes and does not end between
// the two bytes of a double-byte character: a cut that would split one is made one byte earlier.
// A lead byte always counts with the byte after it, so a lone lead byte at the end is left out too.
constexpr size_t ShiftJisCutLength(std::string_view text, size_t limit) {
  size_t end = text.size() < limit ? text.size() : limit;
  size_t used = 0;
  while (used < end) {
    size_t width = IsShiftJisLeadByte(static_cast<unsigned char>(text[used])) ? 2 : 1;
    if (used + width > end)
      break;
    used += width;
  }
  return used;
}

// Copies text into a buffer of capacity bytes as a fixed field holds it: at most capacity - 1
// bytes, never half of a double-byte character, then a NUL. Returns the number of bytes stored;
// nothing is written when buffer is null or capacity is 0.
inline size_t CopyShiftJis(std::string_view text, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0)
    return 0;
  size_t stored = ShiftJisCutLength(text, capacity - 1);
  if (stored > 0)
    std::memcpy(buffer, text.data(), stored);
  buffer[stored] = 0;
  return stored;
}

// Paths in Shift_JIS. A backslash that is the second byte of a double-byte character (表 is
// 0x95 0x5C, ソ 0x83 0x5C, 能 0x94 0x5C) separates nothing; these helpers are the one place that
// tells the two apart, for every part that splits or joins a path.

// The offset of the last backslash of text that is a separator; -1 when there is none.
constexpr int LastShiftJisSeparator(std::string_view text) {
  int last = -1;
  for (size_t at = 0; at < text.size(); at += ShiftJisCharLength(text, at)) {
    if (text[at] == '\\' && ShiftJisCharLength(text, at) == 1)
      last = static_cast<int>(at);
  }
  return last;
}

// True when text ends in a separator (C:\, D:\work\), not in the trail byte of 表.
constexpr bool EndsInShiftJisSeparator(std::string_view text) {
  return !text.empty() && LastShiftJisSeparator(text) == static_cast<int>(text.size()) - 1;
}

// folder, a separator unless folder already ends in one, and name, into a buffer of capacity
// bytes. False, with an empty buffer, when the whole would not fit: a joined path is never cut.
inline bool JoinShiftJisPath(std::string_view folder, std::string_view name, char* path,
                             size_t capacity) {
  if (path == nullptr || capacity == 0)
    return false;
  path[0] = 0;
  bool separator = !folder.empty() && !EndsInShiftJisSeparator(folder);
  size_t needed = folder.size() + (separator ? 1 : 0) + name.size();
  if (needed >= capacity)
    return false;
  std::memcpy(path, folder.data(), folder.size());
  size_t used = folder.size();
  if (separator)
    path[used++] = '\\';
  std::memcpy(path + used, name.data(), name.size());
  path[needed] = 0;
  return true;
}

// The length of the folder part of path: everything before its last separator. A separator that
// follows a drive ("C:\file") or stands first ("\file") is kept, since "C:" alone names the
// drive's current folder, not its root. npos when path has no separator.
constexpr size_t ShiftJisFolderLength(std::string_view path) {
  int last = LastShiftJisSeparator(path);
  if (last < 0)
    return std::string_view::npos;
  size_t at = static_cast<size_t>(last);
  bool root = at == 0 || (at == 2 && path[1] == ':');
  return root ? at + 1 : at;
}

// Cuts path (NUL-terminated) to its folder part, as ShiftJisFolderLength says. Returns false and
// leaves path as it is when it has no separator.
inline bool CutAtLastShiftJisSeparator(char* path) {
  size_t length = ShiftJisFolderLength(path);
  if (length == std::string_view::npos)
    return false;
  path[length] = 0;
  return true;
}

}  // namespace platform
