#pragma once
// Windows only: the one place where a text changes its encoding, for the program and for the
// archiver DLL alike. Inside the program texts are Shift_JIS (code page 932) bytes, inside the DLL
// paths are UTF-8, and Windows is called with UTF-16. Code page 932 is always named, so the
// system code page never matters. Every call names its rules:
// - Invalid: what becomes of bytes that are no text of their code page (and of unpaired
//   surrogates on the way out of UTF-16): refused, or replaced.
// - Unmapped: what stands for a character that has no Shift_JIS form. There is never a best-fit
//   look-alike (a "¥" that became "\\" would make another path of a path).
// Bounded copies into fixed fields never keep half of a double-byte character.

#include <string>
#include <string_view>

namespace platform {

enum class Invalid {
  kRefuse,   // strict: the conversion fails (paths, command lines)
  kReplace,  // lenient: each such piece becomes a replacement character (texts for people)
};

enum class Unmapped : char {
  kQuestionMark = '?',  // the program's texts: a path with it names no file, rather than another
  kUnderscore = '_',    // archive member names, which must be stored somehow
};

// UTF-16 from Shift_JIS. False, with wide empty, when invalid is kRefuse and text is not valid
// Shift_JIS.
bool WideFromCp932(std::string_view text, Invalid invalid, std::wstring& wide);
// The same, empty when refused; a null text is empty.
std::wstring WideFromCp932(std::string_view text, Invalid invalid);
std::wstring WideFromCp932(const char* text, Invalid invalid);

// UTF-16 from UTF-8, and back. Refused input gives false (or an empty text).
bool WideFromUtf8(std::string_view text, Invalid invalid, std::wstring& wide);
std::wstring WideFromUtf8(std::string_view text, Invalid invalid);
std::string Utf8FromWide(std::wstring_view text, Invalid invalid);

// Shift_JIS from UTF-16. A character without a Shift_JIS form becomes unmapped; all_mapped, when
// given, tells whether every character had its own form.
std::string Cp932FromWide(std::wstring_view text, Unmapped unmapped, bool* all_mapped = nullptr);

// The Shift_JIS form of text into a fixed field of capacity bytes: at most capacity - 1 bytes,
// never half of a double-byte character, then a NUL. Returns the number of bytes stored.
int CopyCp932FromWide(std::wstring_view text, Unmapped unmapped, char* buffer, int capacity);

}  // namespace platform
