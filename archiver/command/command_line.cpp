// Reading a command line: words, switches, names and wildcards.

#include <cctype>
#include <cstdio>
#include <new>

#include "archiver/command/command.h"
#include "archiver/command/command_internal.h"
#include "archiver/format/result.h"
#include "platform/wildcard/wildcard_match.h"

namespace lzh {

// Splits at unquoted blanks and line ends, keeping words and quoted the same length so that
// quoted[i] belongs to words[i]. A quote mark only toggles in_quotes and is dropped, so it may
// open inside a word: a"b c"d becomes the one word "ab cd", marked quoted. A quote mark cannot be
// escaped. On an unclosed quote the result is false and words keeps the words finished before it.
bool SplitCommandLine(const std::string& line, std::vector<std::string>& words,
                      std::vector<bool>& quoted) {
  words.clear();
  quoted.clear();
  std::string word;
  bool in_word = false;  // a quoted empty word ("") is still a word
  bool in_quotes = false;
  bool word_quoted = false;
  for (char c : line) {
    if (c == '"') {
      in_quotes = !in_quotes;
      in_word = true;
      word_quoted = true;
    } else if (!in_quotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (in_word) {
        words.push_back(word);
        quoted.push_back(word_quoted);
      }
      word.clear();
      in_word = false;
      word_quoted = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_quotes)
    return false;
  // The last word has no blank after it to end it, so it is added here.
  if (in_word) {
    words.push_back(word);
    quoted.push_back(word_quoted);
  }
  return true;
}

bool SplitCommandLine(const std::string& line, std::vector<std::string>& words) {
  std::vector<bool> quoted;
  return SplitCommandLine(line, words, quoted);
}

namespace {

// Changes A to Z only, whatever the locale; bytes from 0x80 up pass through, so multibyte
// characters survive.
char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  return platform::MatchesWildcard(pattern, name, platform::NameEncoding::kUtf8);
}

// Builds a key for comparing paths, not for showing them: equal keys mean the same path, with
// either separator, with runs of separators counted once and with trailing ones dropped. The first
// letter keeps the two kinds apart, so a path with a Unicode form never equals one that has only
// bytes. With fold_case, "A\\b/" in Unicode becomes 'U', 00 61, FF FF, 00 62.
std::string ArchivePathKey(const std::string& path, const std::u16string& unicode_path,
                           bool fold_case) {
  std::string key;
  if (!unicode_path.empty()) {
    key += 'U';
    for (char16_t c : unicode_path) {
      if (c == u'\\' || c == u'/') {
        // Each unit adds exactly two bytes after the 'U', so the last two bytes are always one
        // whole unit and this test cannot straddle two characters.
        if (key.size() > 1 && key.back() == '\xFF' && key[key.size() - 2] == '\xFF')
          continue;
        key += "\xFF\xFF";
        continue;
      }
      if (fold_case && c >= u'A' && c <= u'Z')
        c = static_cast<char16_t>(c - u'A' + u'a');
      // High byte first, and both bytes always, so that units keep their boundaries in the key.
      key += static_cast<char>(c >> 8);
      key += static_cast<char>(c & 0xFF);
    }
    while (key.size() > 2 && key.compare(key.size() - 2, 2, "\xFF\xFF") == 0)
      key.resize(key.size() - 2);
    return key;
  }
  key += 'A';
  for (size_t i = 0; i < path.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(path[i]);
    // Lead and trail are taken together, before the separator test, since a trail byte can have
    // the value of a backslash. A lead byte at the very end has no trail and is handled as a
    // single byte.
    if (IsShiftJisLead(c) && i + 1 < path.size()) {
      key += path[i];
      key += path[++i];  // the trail byte stays as it is, even when it looks like 'A' or '\\'
      continue;
    }
    if (c == 0xFF || c == '\\' || c == '/') {
      if (key.size() > 1 && key.back() == '\xFF')
        continue;
      key += '\xFF';
      continue;
    }
    key += fold_case ? FoldAscii(path[i]) : path[i];
  }
  while (key.size() > 1 && key.back() == '\xFF')
    key.pop_back();
  return key;
}

// Goes through the archive form of the path, so native paths are compared by the same rules as
// stored ones; case counts only where the file system says it does.
std::string NativePathKey(FileSystem& fs, const std::string& path) {
  std::string archive_path;
  std::u16string unicode_path;
  fs.ToArchivePath(path, archive_path, unicode_path);
  return ArchivePathKey(archive_path, unicode_path, fs.folds_case());
}

std::string JoinPath(const FileSystem& fs, const std::string& folder, const std::string& name) {
  // Without a folder the name stays relative; a separator put before it would turn it into a path
  // from the root.
  if (folder.empty())
    return name;
  if (fs.IsSeparator(folder.back()))
    return folder + name;
  return folder + fs.separator() + name;
}

std::string DisplayPath(FileSystem& fs, const MemberHeader& member) {
  std::string shown;
  // If the stored path cannot be converted, its raw bytes are shown with '/' between folders, so a
  // report can still name the member.
  if (!fs.FromArchivePath(member.path, member.unicode_path, shown)) {
    shown = member.path;
    for (char& c : shown) {
      if (c == kPathSeparator)
        c = '/';
    }
  }
  // A name is data: control characters could drive the terminal that shows the output.
  for (char& c : shown) {
    // Without the cast, bytes of UTF-8 characters would be negative where char is signed, and each
    // would become '?'.
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
      c = '?';
  }
  return shown;
}

Result ArchiveOpenFailure(FileSystem& fs, const std::string& archive, std::string& output) {
  // The code returned is the same either way; only the message tells a held archive from other
  // failures.
  if (fs.HeldByAnother(archive))
    AppendMessage(output, Message::kArchiveHeld, archive, kErrorArchiveOpen);
  else
    AppendError(output, archive, kErrorArchiveOpen);
  return kErrorArchiveOpen;
}

namespace {

// One switch word: letters each followed by an optional number ("-d1r1", "-c1", "-o7", "-t4").
[[nodiscard]] Result ParseSwitch(const std::string& word, ParsedCommand& cmd) {
  // A lone "-" has no letter and is refused.
  if (word.size() < 2)
    return kErrorCommand;
  size_t i = 1;
  while (i < word.size()) {
    char letter = FoldAscii(word[i++]);
    size_t digits = i;
    long value = 0;
    // At most four digits are read, so value stays within 9999 and cannot overflow. A fifth digit,
    // as in "-t12345", is caught by the test after the loop.
    while (i < word.size() && word[i] >= '0' && word[i] <= '9' && i - digits < 4) {
      value = value * 10 + (word[i] - '0');
      ++i;
    }
    bool has_value = i > digits;
    if (i < word.size() && word[i] >= '0' && word[i] <= '9')
      return kErrorCommand;  // too long
    switch (letter) {
      case 'c':  // x: overwrite whatever the age (-c1) or only with newer copies (-c0)
        if (has_value && value > 1)
          return kErrorCommand;
        cmd.overwrite_always = !has_value || value == 1;
        break;
      case 'd':  // a/u: keep folders; x: only newer. Both are what this archiver always does.
        if (has_value && value > 2)
          return kErrorCommand;
        // Depends on cmd.command being set before any switch is read. Letters apply from left to
        // right, so for x "-c1d1" ends with overwrite_always false and "-d1c1" with true.
        if (cmd.command == 'x' && (!has_value || value > 0))
          cmd.overwrite_always = false;
        break;
      case 'r':  // a/u: take subfolders (the default); -r0 only the base folder itself
        if (has_value && value > 2)
          return kErrorCommand;
        cmd.recursive = !has_value || value > 0;
        break;
      case 'o':
        if (value == 5 && has_value) {
          cmd.method = Method::kLh5;
        } else if (value == 6 && has_value) {
          cmd.method = Method::kLh6;
        } else if (value == 7 && has_value) {
          cmd.method = Method::kLh7;
        } else {
          return kErrorCommand;
        }
        break;
      case 't':
        // The number is required here, and 0 is accepted: RunWords counts it as given, so it
        // replaces the caller's thread count.
        if (!has_value || value > 256)
          return kErrorCommand;
        cmd.threads = static_cast<int>(value);
        break;
      default:
        return kErrorCommand;
    }
  }
  return kOk;
}

[[nodiscard]] Result Fail(std::string& output, const std::string& what, Result code) {
  AppendError(output, what, code);
  return code;
}

// The base folder as given ("C:\data\", "src/"), without its trailing separator. The command lines
// of Windows programs always end it with a backslash, which is taken off here on every system.
std::string TrimBaseFolder(const FileSystem& fs, const std::string& base) {
  // The loop takes off a whole run of separators but stops at a root, which would name another
  // folder without its separator.
  size_t end = base.size();
  while (!EndsAtRoot(base, end) && (fs.IsSeparator(base[end - 1]) || base[end - 1] == '\\'))
    --end;
  return base.substr(0, end);
}

// Cuts the pattern into the folder it names below the base folder and the name pattern
// ("sub\*.txt": "sub" and "*.txt"). A backslash separates on every system, as in the program's
// command lines. The folder must stay below the base: no root, drive or "..".
bool SplitPattern(const FileSystem& fs, const std::string& given, ParsedCommand& cmd) {
  // Starts with one part, so back() is valid even for an empty pattern. "a\b\*.txt" ends as "a",
  // "b" and "*.txt", and the last part becomes the name pattern.
  std::vector<std::string> parts(1);
  for (char c : given) {
    if (fs.IsSeparator(c) || c == '\\') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  cmd.pattern = parts.back();
  parts.pop_back();
  // A leading separator leaves an empty first part.
  if (!parts.empty() && parts.front().empty())
    return false;  // a root
  cmd.pattern_folder.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool drive = i == 0 && part.size() >= 2 && part[1] == ':';
    if (part == ".." || drive)
      return false;
    // Doubled separators and "." name no folder and are dropped, so "sub\.\\x\*.txt" gives the
    // folder "sub", the system's separator, "x".
    if (part.empty() || part == ".")
      continue;
    if (!cmd.pattern_folder.empty())
      cmd.pattern_folder += fs.separator();
    cmd.pattern_folder += part;
  }
  return true;
}

}  // namespace

Result ParseCommand(const std::vector<std::string>& words, const FileSystem& fs, ParsedCommand& cmd,
                    std::string& output, const std::vector<bool>* quoted) {
  if (words.empty())
    return Fail(output, "no command", kErrorCommand);
  const std::string& verb = words[0];
  // A verb of any other length becomes 0, which matches no command.
  char c = verb.size() == 1 ? FoldAscii(verb[0]) : 0;
  if (c != 'a' && c != 'u' && c != 'x' && c != 'l' && c != 't') {
    return Fail(output, "unknown command '" + verb + "'", kErrorCommand);
  }
  // Set before the switches, because ParseSwitch reads it.
  cmd.command = c;
  size_t i = 1;
  // A quoted word is never a switch: "-old\T.lzh" is an archive name.
  for (; i < words.size() && !words[i].empty() && words[i][0] == '-' &&
         !(quoted != nullptr && i < quoted->size() && (*quoted)[i]);
       ++i) {
    if (ParseSwitch(words[i], cmd) != kOk) {
      return Fail(output, "unknown switch '" + words[i] + "'", kErrorCommand);
    }
  }
  if (i >= words.size() || words[i].empty()) {
    return Fail(output, "no archive name", kErrorNoArchiveName);
  }
  cmd.archive = words[i++];
  if (c == 'a' || c == 'u' || c == 'x') {
    if (i >= words.size() || words[i].empty()) {
      return Fail(output, "no base folder", kErrorFileNameRequired);
    }
    cmd.base = TrimBaseFolder(fs, words[i++]);
    if (i >= words.size() || words[i].empty()) {
      return Fail(output, "no file pattern", kErrorFileNameRequired);
    }
    // A pattern even when it starts with '-'.
    if (!SplitPattern(fs, words[i], cmd)) {
      return Fail(output, "pattern '" + words[i] + "' leaves the base folder", kErrorCommand);
    }
    ++i;
  }
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Only exclusions may follow the pattern, and nothing may follow the archive for l and t. More
    // than three characters are needed, so "-jx" without a name is refused.
    if (c == 'l' || c == 't' || w.size() <= 3 || w[0] != '-' || FoldAscii(w[1]) != 'j' ||
        FoldAscii(w[2]) != 'x') {
      return Fail(output, "unexpected word '" + w + "'", kErrorCommand);
    }
    cmd.exclusions.push_back(w.substr(3));
  }
  return kOk;
}

namespace {

[[nodiscard]] Result RunWords(const std::vector<std::string>& words,
                              const std::vector<bool>* quoted, FileSystem& fs,
                              const CommandOptions& options, std::string& output) {
  output.clear();
  try {
    ParsedCommand cmd;
    Result code = ParseCommand(words, fs, cmd, output, quoted);
    if (code != kOk)
      return code;
    CommandOptions effective;
    // A negative count means that no switch gave one, and the caller's option applies.
    effective.threads = cmd.threads >= 0 ? cmd.threads : options.threads;
    effective.progress = options.progress;
    effective.read_ahead = options.read_ahead;
    effective.on_output = options.on_output;
    switch (cmd.command) {
      case 'a':
      case 'u':
        return RunAddCommand(cmd, fs, effective, output);
      case 'x':
        return RunExtractCommand(cmd, fs, effective, output);
      case 'l':
        return RunListCommand(cmd, fs, effective, output);
      // ParseCommand lets only five letters through, so this is 't'.
      default:
        return RunTestCommand(cmd, fs, effective, output);
    }
  } catch (const std::bad_alloc&) {
    output += "out of memory\n";
    return kErrorMemory;
  } catch (...) {
    output += "internal error\n";
    return kErrorMemory;
  }
}

}  // namespace

Result RunCommandWords(const std::vector<std::string>& words, FileSystem& fs,
                       const CommandOptions& options, std::string& output) {
  // Lives until the return, so messages from parsing and from the command itself use the chosen
  // language.
  MessageLanguageScope language(options.japanese_messages ? MessageLanguage::kJapanese
                                                          : MessageLanguage::kEnglish);
  return RunWords(words, nullptr, fs, options, output);
}

Result RunCommand(const std::string& command_line, FileSystem& fs, const CommandOptions& options,
                  std::string& output) {
  MessageLanguageScope language(options.japanese_messages ? MessageLanguage::kJapanese
                                                          : MessageLanguage::kEnglish);
  // Cleared here too, because an unbalanced quote returns before RunWords is reached.
  output.clear();
  try {
    std::vector<std::string> words;
    std::vector<bool> quoted;
    if (!SplitCommandLine(command_line, words, quoted)) {
      AppendError(output, "unbalanced quote", kErrorCommand);
      return kErrorCommand;
    }
    return RunWords(words, &quoted, fs, options, output);
  } catch (...) {
    output = "out of memory\n";
    return kErrorMemory;
  }
}

}  // namespace lzh
