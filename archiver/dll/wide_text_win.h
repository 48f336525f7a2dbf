#pragma once
// Text conversions of the archiver DLL. Inside, paths are UTF-8; the program speaks code page 932;
// Windows is called with UTF-16. Code page 932 is always named, so the system code page never
// matters.

#include <string>

namespace unlha32 {

// UTF-16 from UTF-8 (invalid sequences become U+FFFD).
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// UTF-16 from code page 932 bytes. False when the bytes are not valid code page 932.
bool WideFromCp932(const std::string& text, std::wstring& wide);
// UTF-16 from code page 932 bytes, invalid bytes replaced rather than refused.
std::wstring WideFromCp932Lenient(const std::string& text);

// Code page 932 from UTF-16, without best-fit look-alikes. all_mapped tells whether every character
// has its own code page 932 form; the others come out as "_".
std::string Cp932FromWide(const std::wstring& text, bool* all_mapped = nullptr);

// Copies text into a buffer of capacity bytes: at most capacity - 1 bytes, never half of a
// double-byte character, then a NUL. Nothing is written when capacity is 0 or buffer is null.
void CopyCp932(const std::string& text, char* buffer, unsigned long capacity);

}  // namespace unlha32
