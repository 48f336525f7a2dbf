/*
 * Judges whether Shift_JIS texts can serve as Windows file names, job file paths or folder paths.
 * The character checks step by whole characters, so a trail byte is not tested on its own.
 * FindFileNameFault returns the first fault it meets, in the order characters, ending, reserved
 * name.
 */
#include "jobs/job_files.h"

#include <cstring>
#include <string_view>

#include "jobs/capacities.h"
#include "platform/shift_jis.h"

namespace {

constexpr int kExtensionLength = 4;  // ".lzh", ".rst", ".kvl"

bool IsForbiddenCharacter(unsigned char c) {
  // The control test also catches a c of 0, for which strchr would find the list's own terminating
  // NUL.
  return c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameLetters(std::string_view text, const char* word) {
  if (text.size() != std::strlen(word))
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Upper(text[i]) != word[i])
      return false;
  }
  return true;
}

// The device names Windows keeps for itself whatever follows them after a dot: "con.txt" is the
// console too. Spaces in front of that dot do not count either.
bool IsReservedName(std::string_view name) {
  // For "con .txt" the base is "con ", which the loop trims to "con"; without a dot, find gives
  // npos and the whole name is the base.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ')
    base.remove_suffix(1);
  for (const char* word : {"CON", "PRN", "AUX", "NUL"}) {
    if (SameLetters(base, word))
      return true;
  }
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
    return SameLetters(base.substr(0, 3), "COM") || SameLetters(base.substr(0, 3), "LPT");
  return false;
}

}  // namespace

FileNameFault FindFileNameFault(const char* name) {
  std::string_view text(name);
  if (text.empty())
    return FileNameFault::kNone;
  for (size_t at = 0; at < text.size(); at += platform::ShiftJisCharLength(text, at)) {
    if (platform::ShiftJisCharLength(text, at) == 1 &&
        IsForbiddenCharacter(static_cast<unsigned char>(text[at])))
      return FileNameFault::kCharacter;
  }
  // A lone lead byte at the end is half a character: it is no name either.
  if (platform::ShiftJisCutLength(text, text.size()) != text.size())
    return FileNameFault::kCharacter;
  // Looking at the last byte is enough: a trail byte is 0x40 or above, so it cannot be a dot or a
  // space.
  if (text.back() == '.' || text.back() == ' ')
    return FileNameFault::kEnding;
  if (IsReservedName(text))
    return FileNameFault::kReservedName;
  return FileNameFault::kNone;
}

int JobFilePathLength(const char* store, const char* title) {
  return static_cast<int>(std::strlen(store) + 1 + std::strlen(title)) + kExtensionLength;
}

bool JobFilePathsFit(const char* store, const char* title) {
  // A path of 259 bytes fits; 260 would leave no room for the NUL.
  return JobFilePathLength(store, title) < TEXT_CAPACITY;
}

bool IsFolderPathNameable(const char* path) {
  std::string_view text(path);
  for (size_t at = 0; at < text.size(); at += platform::ShiftJisCharLength(text, at)) {
    if (platform::ShiftJisCharLength(text, at) != 1)
      continue;
    unsigned char c = static_cast<unsigned char>(text[at]);
    // The colon goes by byte position: "D:\a" has it at 1 and passes, "D:\a:b" has another at 4
    // and fails. Both slashes are let through before IsForbiddenCharacter, which would refuse
    // them.
    if (c == ':' ? at != 1 : c != '\\' && c != '/' && IsForbiddenCharacter(c))
      return false;
  }
  return true;
}
