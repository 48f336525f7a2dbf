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

}  // namespace platform
