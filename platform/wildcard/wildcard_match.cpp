#include "platform/wildcard/wildcard_match.h"

#include <cstddef>
#include <cstdint>

#include "platform/shift_jis.h"

namespace platform {
namespace {

// The length of the character at text[at]: its bytes under the encoding, or 1 for a byte that
// starts no complete character.
size_t CharLength(std::string_view text, size_t at, NameEncoding encoding) {
  uint8_t c = static_cast<uint8_t>(text[at]);
  size_t left = text.size() - at;
  if (encoding == NameEncoding::kCp932)
    return IsShiftJisLeadByte(c) && left >= 2 ? 2 : 1;
  size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 1;
  if (length > left)
    return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80)
      return 1;
  }
  return length;
}

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The characters at pattern[p] and name[n], of the given lengths, are the same: single bytes
// fold ASCII case, a multi-byte character only equals itself (a trail byte may look like a letter).
bool SameChar(std::string_view pattern, size_t p, size_t p_length, std::string_view name, size_t n,
              size_t n_length) {
  if (p_length != n_length)
    return false;
  if (p_length == 1)
    return FoldAscii(pattern[p]) == FoldAscii(name[n]);
  return pattern.substr(p, p_length) == name.substr(n, n_length);
}

bool MatchFrom(std::string_view pattern, std::string_view name, NameEncoding encoding) {
  // Greedy with one backtrack point: the last '*' seen moves on by one name character at a time.
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    size_t n_length = CharLength(name, n, encoding);
    size_t p_length = p < pattern.size() ? CharLength(pattern, p, encoding) : 0;
    if (p_length == 1 && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p_length == 1 && pattern[p] == '?') {
      ++p;
      n += n_length;
    } else if (p_length > 0 && SameChar(pattern, p, p_length, name, n, n_length)) {
      p += p_length;
      n += n_length;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      resume += CharLength(name, resume, encoding);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

// True when the pattern's last two characters are ".*" (not the trail byte of a character).
bool EndsWithDotStar(std::string_view pattern, NameEncoding encoding) {
  size_t at = 0, before_last = std::string_view::npos, last = std::string_view::npos;
  while (at < pattern.size()) {
    before_last = last;
    last = at;
    at += CharLength(pattern, at, encoding);
  }
  return before_last != std::string_view::npos && pattern[before_last] == '.' &&
         last == before_last + 1 && pattern[last] == '*' && last + 1 == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name, NameEncoding encoding) {
  if (MatchFrom(pattern, name, encoding))
    return true;
  return EndsWithDotStar(pattern, encoding) &&
         MatchFrom(pattern.substr(0, pattern.size() - 2), name, encoding);
}

}  // namespace platform
