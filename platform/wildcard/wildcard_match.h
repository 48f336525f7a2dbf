#pragma once
// File-name wildcards as Windows reads them, matched by characters: '*' any run of characters,
// '?' exactly one, every other character itself, ASCII letters without regard to case. A trailing
// ".*" also takes names without a dot, so "*.*" is every name.
//
// One matcher for every place that picks files by pattern: the archiver (its names are UTF-8)
// and the program's native file-system stand-in (its names are code page 932 bytes). It depends
// on nothing but the standard library, so both can link it.

#include <string_view>

namespace platform {

// How the bytes of a pattern and a name form characters.
enum class NameEncoding {
  kUtf8,   // a lead byte and its continuation bytes; a stray byte is a character of its own
  kCp932,  // Shift_JIS: a lead byte takes the byte after it, even when that looks like ASCII
};

// True when name (a bare name, no folder part) matches pattern.
bool MatchesWildcard(std::string_view pattern, std::string_view name, NameEncoding encoding);

}  // namespace platform
