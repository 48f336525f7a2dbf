#pragma once
// Pieces shared by the parts of the command interpreter (not part of its interface).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archiver/codec/method.h"
#include "archiver/command/command.h"
#include "archiver/command/file_system.h"
#include "archiver/command/messages.h"
#include "archiver/format/result.h"
#include "archiver/format/file_offset.h"
#include "archiver/format/member.h"
#include "platform/shift_jis.h"

namespace lzh {

struct ParsedCommand {
  char command = 0;  // 'a', 'u', 'x', 'l' or 't'
  Method method = kDefaultMethod;
  int threads = -1;               // -1: as CommandOptions says
  bool overwrite_always = false;  // x -c1
  bool recursive = true;          // a/u -r0 turns it off
  std::string archive;
  std::string base;            // without its trailing separator
  std::string pattern;         // the name part of the pattern
  std::string pattern_folder;  // its folder part below base ("sub" of "sub\*.txt"), or empty
  std::vector<std::string> exclusions;  // the paths of the -jx words
};

// Reads the words by position. Returns 0 or the code for the first word that does not fit.
// quoted, when given, tells which words were quoted on the command line: those are never switches.
[[nodiscard]] Result ParseCommand(const std::vector<std::string>& words, const FileSystem& fs,
                                  ParsedCommand& cmd, std::string& output,
                                  const std::vector<bool>* quoted = nullptr);

// SplitCommandLine, telling also for each word whether any of it was quoted.
bool SplitCommandLine(const std::string& line, std::vector<std::string>& words,
                      std::vector<bool>& quoted);

[[nodiscard]] Result RunAddCommand(const ParsedCommand& cmd, FileSystem& fs,
                                   const CommandOptions& options, std::string& output);
[[nodiscard]] Result RunExtractCommand(const ParsedCommand& cmd, FileSystem& fs,
                                       const CommandOptions& options, std::string& output);
[[nodiscard]] Result RunListCommand(const ParsedCommand& cmd, FileSystem& fs,
                                    const CommandOptions& options, std::string& output);
[[nodiscard]] Result RunTestCommand(const ParsedCommand& cmd, FileSystem& fs,
                                    const CommandOptions& options, std::string& output);

// True for a Shift_JIS lead byte: the byte after it is the second half of one character.
inline bool IsShiftJisLead(uint8_t c) {
  return platform::IsShiftJisLeadByte(c);
}

// A key under which two archive paths are equal when they name the same member: ASCII letters
// folded (never a trail byte), '\\' and '/' outside characters taken as separators, repeated and
// trailing separators dropped. A unicode path, when there is one, decides instead. fold_case false
// keeps letter case, for file systems where "a.h" and "A.h" are two files.
std::string ArchivePathKey(const std::string& path, const std::u16string& unicode_path,
                           bool fold_case = true);

// The key of a path of the file system, through the file system's own conversion.
std::string NativePathKey(FileSystem& fs, const std::string& path);

// The drive-root rule: the separator before path[end] belongs to a root ("/", "C:\\") and stays
// when trailing separators are cut off a folder.
inline bool EndsAtRoot(const std::string& path, size_t end) {
  return end <= 1 || path[end - 2] == ':';
}

// folder + separator + name, without doubling a separator.
std::string JoinPath(const FileSystem& fs, const std::string& folder, const std::string& name);

// A member path as a person reads it (components joined by '/').
std::string DisplayPath(FileSystem& fs, const MemberHeader& member);

// Keeps MS-DOS times from looking older or newer than they are: they have 2-second steps.
inline int64_t TimeTolerance(const MemberHeader& member) {
  return member.level <= 1 && member.write_filetime == 0 ? 2 : 0;
}

// True once the user has asked the running command to stop.
inline bool Cancelled(const CommandProgress* progress) {
  return progress != nullptr && progress->cancel;
}

// Members whose outcomes are held for reporting at most (x and t): the rest waits in memory
// until the workers catch up.
constexpr size_t kOutcomesHeld = 1024;

// Opens an archive for x, l or t; when someone watches, counts the bytes to come. Null when it
// is not there or cannot be opened.
FILE* OpenArchive(FileSystem& fs, const std::string& archive, CommandProgress* progress);

// Tells the watcher that member m is done.
void Advance(CommandProgress* progress, FileSystem& fs, const MemberHeader& m);

// Appends "<what>: <text of code>\n" to output, in the language of messages.h.
void AppendError(std::string& output, const std::string& what, Result code);

// The archive could not be opened (or replaced): appends why, the reason first when another
// program holds it, and returns kErrorArchiveOpen.
[[nodiscard]] Result ArchiveOpenFailure(FileSystem& fs, const std::string& archive,
                                        std::string& output);

}  // namespace lzh
