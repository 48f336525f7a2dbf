/*
 * Builds a job's caption from a title and a suffix within a fixed buffer and hands it to the
 * platform layer, shortening the title first so that the suffix stays whole whenever it fits by
 * itself.
 */
#include "app/captions.h"

#include <cstring>

#include "platform/user.h"

namespace {

// First bytes of a double-byte character in code page 932.
bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// How many bytes of text fit in room bytes without splitting a character.
size_t WholeCharactersIn(const char* text, size_t room) {
  size_t length = 0;
  while (text[length] != 0) {
    // A lead byte just before the NUL counts as one byte, so the scan cannot step over the
    // terminator.
    size_t width =
        IsLeadByte(static_cast<unsigned char>(text[length])) && text[length + 1] != 0 ? 2 : 1;
    if (length + width > room)
      break;
    length += width;
  }
  return length;
}

}  // namespace

void SetMainCaption(const char* text) {
  platform::CurrentUser().SetMainCaption(text);
}

void FormatJobCaption(char (&caption)[CAPTION_CAPACITY], const char* title, const char* suffix) {
  size_t suffix_length = std::strlen(suffix);
  // Compared before subtracting, since size_t would wrap: a 7-byte suffix leaves 248 bytes for the
  // title, one of 255 or more leaves 0.
  size_t room = CAPTION_CAPACITY - 1 > suffix_length ? CAPTION_CAPACITY - 1 - suffix_length : 0;
  size_t title_length = WholeCharactersIn(title, room);
  std::memcpy(caption, title, title_length);
  size_t copied = suffix_length < CAPTION_CAPACITY - 1 - title_length
                      ? suffix_length
                      : CAPTION_CAPACITY - 1 - title_length;
  std::memcpy(caption + title_length, suffix, copied);
  caption[title_length + copied] = 0;
}

void SetJobCaption(const char* title, const char* suffix) {
  char caption[CAPTION_CAPACITY];
  FormatJobCaption(caption, title, suffix);
  SetMainCaption(caption);
}
