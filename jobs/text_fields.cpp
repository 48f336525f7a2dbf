/*
 * Searches, cuts, copies and converts NUL-terminated texts byte by byte, in buffers the caller
 * owns; no state is kept between calls. FindText gives the 1-based position that CopyField takes,
 * and its 0 for "not found" makes CopyField return an empty piece. AppendText and TimeFieldText
 * store through CopyText and so share its bound and its terminator.
 */
#include "jobs/text_fields.h"

#include <cstring>

int32_t FindText(const char* text, const char* pattern) {
  size_t length = std::strlen(text);
  size_t pattern_length = std::strlen(pattern);
  // Without the first test, the loop would find an empty pattern at position 1 of an empty text.
  if (length == 0 || pattern_length > length)
    return 0;
  for (size_t start = 0; start + pattern_length <= length; ++start) {
    if (std::memcmp(text + start, pattern, pattern_length) == 0) {
      return start < INT32_MAX ? static_cast<int32_t>(start + 1) : 0;
    }
  }
  return 0;
}

void CopyField(const char* text, int32_t position, int32_t count, char* destination) {
  destination[0] = 0;
  if (position < 1 || count <= 0)
    return;
  // Walk up to the start so that a position past the end never reads behind the NUL.
  for (int32_t i = 0; i < position - 1; ++i) {
    if (text[i] == 0)
      return;
  }
  const char* from = text + (position - 1);
  int32_t i = 0;
  for (; i < count; ++i) {
    char c = from[i];
    if (c == '\r')
      break;
    destination[i] = c;
    // The NUL was copied just above, so the piece is already terminated.
    if (c == 0)
      return;
  }
  destination[i] = 0;
}

void CopyPrefix(const char* text, int32_t count, char* destination) {
  if (count < 0)
    count = 0;
  std::memcpy(destination, text, static_cast<size_t>(count));
  destination[count] = 0;
}

namespace {

// Length of text, but never more than limit: the bytes behind the limit are not read.
int BoundedLength(const char* text, int limit) {
  int length = 0;
  while (length < limit && text[length] != 0)
    ++length;
  return length;
}

}  // namespace

void CopyText(char* destination, int capacity, const char* source) {
  if (capacity <= 0)
    return;
  int length = BoundedLength(source, capacity - 1);
  // Unlike memcpy, memmove allows source and destination to overlap.
  std::memmove(destination, source, static_cast<size_t>(length));
  destination[length] = 0;
}

void AppendText(char* destination, int capacity, const char* source) {
  if (capacity <= 0)
    return;
  // A full buffer gives capacity - 1, which leaves CopyText one byte for the NUL.
  int used = BoundedLength(destination, capacity - 1);
  CopyText(destination + used, capacity - used, source);
}

int32_t ParseDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Once past INT32_MAX the value stops growing, so it stays far inside 64 bits, while the loop
    // still skips the remaining digits.
    if (value <= INT32_MAX)
      value = value * 10 + (*p - '0');
  }
  if (negative)
    value = -value;
  if (value > INT32_MAX)
    return INT32_MAX;
  if (value < INT32_MIN)
    return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool TimeFieldText(const char* typed, char* field, int capacity) {
  // ０ to ９ are 0x82 0x4F to 0x82 0x58 in Shift_JIS.
  constexpr unsigned char kFullWidthLead = 0x82;
  constexpr unsigned char kFullWidthZero = 0x4F;
  char digits[3] = "";
  int count = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(typed); *p != 0;) {
    char digit;
    if (*p >= '0' && *p <= '9') {
      digit = static_cast<char>(*p);
      p += 1;
    } else if (p[0] == kFullWidthLead && p[1] >= kFullWidthZero && p[1] <= kFullWidthZero + 9) {
      digit = static_cast<char>('0' + (p[1] - kFullWidthZero));
      p += 2;
    } else {
      return false;
    }
    if (count == 2 || count + 1 >= capacity)
      return false;
    // Digits gather in a local buffer, so a later refusal leaves field unchanged.
    digits[count++] = digit;
  }
  digits[count] = 0;
  CopyText(field, capacity, digits);
  return true;
}
