#pragma once
// The archiver's command interpreter, behind both the DLL and the `lzh` front end.
//
//   a -d1r1 "archive.lzh" "base\" pattern ["-jx<path>"...]   add (replace same-named members)
//   u -d1r1 "archive.lzh" "base\" pattern ["-jx<path>"...]   add only files newer than stored
//   x -c1|-d1 "archive.lzh" "base\" *.*                        extract (always | only newer)
//   l "archive.lzh"                                            list
//   t "archive.lzh"                                            test every member's CRC
//   -o5, -o6, -o7 choose the method for a and u; -t<n> the number of threads (0: one per core).
//
// The words are read by position, so the text of a name can never become a switch: the command,
// switches, the archive, then for a, u and x the base folder and one pattern, then only -jx words.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "archiver/codec/method.h"
#include "archiver/codec/thread_sync.h"
#include "archiver/command/file_system.h"
#include "archiver/format/result.h"

namespace lzh {

// Shared with a progress display on another thread: the running command updates it.
struct CommandProgress {
  std::atomic<uint64_t> total_bytes{0};
  std::atomic<uint64_t> done_bytes{0};
  // Set by the display to stop the command: a and u stop writing and leave the archive as it was,
  // x keeps the files extracted so far and leaves no half file; the result is kErrorCancelled.
  std::atomic<bool> cancel{false};
  void SetCurrent(const std::string& name) {
    std::lock_guard<Mutex> lock(mutex);
    current = name;
  }
  std::string Current() {
    std::lock_guard<Mutex> lock(mutex);
    return current;
  }
  Mutex mutex;
  std::string current;  // the member being worked on, as a path of the file system
};

// The method of a and u without -o5/-o6/-o7.
constexpr Method kDefaultMethod = Method::kLh7;

struct CommandOptions {
  int threads = 0;                      // 0: one per core
  CommandProgress* progress = nullptr;  // may be null
  // An add reads small files ahead of compressing them (see ArchiveWriter): for systems where
  // opening a file is slow.
  bool read_ahead = false;
  // The output's lines in Japanese, for a caller that shows them to people (the DLL); English
  // otherwise (archiver/command/messages.h).
  bool japanese_messages = false;
  // When set, a listing hands its output over in pieces of about kOutputPiece bytes as it reads
  // the members, so that it never has to be in memory whole; what is left at the end stays in
  // the output string as usual.
  std::function<void(const std::string& piece)> on_output;
};

constexpr size_t kOutputPiece = 16 * 1024;

// Runs one command line. Returns 0 or a code from result.h (0x8000 and above). output receives
// what a person would want to read (a listing, a summary, the reasons of a failure).
[[nodiscard]] Result RunCommand(const std::string& command_line, FileSystem& fs,
                                const CommandOptions& options, std::string& output);

// The same for a line already cut into words (as a shell passes them): no quote is interpreted.
[[nodiscard]] Result RunCommandWords(const std::vector<std::string>& words, FileSystem& fs,
                                     const CommandOptions& options, std::string& output);

// Splits a command line into words as the archiver reads it: a double-quoted part may hold spaces;
// the quotes are removed. Returns false for an unbalanced quote.
bool SplitCommandLine(const std::string& line, std::vector<std::string>& words);

// Windows file-name wildcards: '*', '?', no regard to ASCII case; "*.*" matches every name. By
// characters of UTF-8, the form of names inside the archiver (platform/wildcard/wildcard_match.h).
bool MatchesPattern(const std::string& pattern, const std::string& name);

}  // namespace lzh
