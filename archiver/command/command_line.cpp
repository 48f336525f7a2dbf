// Reading a command line: words, switches, names and wildcards.

#include <cctype>
#include <cstdio>
#include <new>

#include "archiver/command/command.h"
#include "archiver/command/command_internal.h"
#include "archiver/format/result.h"

namespace lzh {

bool SplitCommandLine(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool in_word = false;  // a quoted empty word ("") is still a word
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (in_word)
        words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted)
    return false;
  if (in_word)
    words.push_back(word);
  return true;
}

namespace {

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchFrom(const std::string& pattern, const std::string& name) {
  // Greedy with one backtrack point: the last '*' seen moves on by one name byte at a time.
  size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (MatchFrom(pattern, name))
    return true;
  // As on MS-DOS, a trailing ".*" also takes names without an extension: "*.*" is every name.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0) {
    return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

std::string ArchivePathKey(const std::string& path, const std::u16string& unicode_path,
                           bool fold_case) {
  std::string key;
  if (!unicode_path.empty()) {
    key += 'U';
    for (char16_t c : unicode_path) {
      if (c == u'\\' || c == u'/') {
        if (key.size() > 1 && key.back() == '\xFF' && key[key.size() - 2] == '\xFF')
          continue;
        key += "\xFF\xFF";
        continue;
      }
      if (fold_case && c >= u'A' && c <= u'Z')
        c = static_cast<char16_t>(c - u'A' + u'a');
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

std::string NativePathKey(FileSystem& fs, const std::string& path) {
  std::string archive_path;
  std::u16string unicode_path;
  fs.ToArchivePath(path, archive_path, unicode_path);
  return ArchivePathKey(archive_path, unicode_path, fs.folds_case());
}

std::string JoinPath(const FileSystem& fs, const std::string& folder, const std::string& name) {
  if (folder.empty())
    return name;
  if (fs.IsSeparator(folder.back()))
    return folder + name;
  return folder + fs.separator() + name;
}

std::string DisplayPath(FileSystem& fs, const MemberHeader& member) {
  std::string shown;
  if (!fs.FromArchivePath(member.path, member.unicode_path, shown)) {
    shown = member.path;
    for (char& c : shown) {
      if (c == kPathSeparator)
        c = '/';
    }
  }
  // A name is data: control characters could drive the terminal that shows the output.
  for (char& c : shown) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
      c = '?';
  }
  return shown;
}

void AppendError(std::string& output, const std::string& what, int code) {
  char text[32];
  std::snprintf(text, sizeof text, "error 0x%04X", static_cast<unsigned>(code));
  output += what;
  output += ": ";
  output += text;
  output += ": ";
  output += ResultText(code);
  output += '\n';
}

namespace {

// One switch word: letters each followed by an optional number ("-d1r1", "-c1", "-o7", "-t4").
int ParseSwitch(const std::string& word, ParsedCommand& cmd) {
  if (word.size() < 2)
    return kErrorCommand;
  size_t i = 1;
  while (i < word.size()) {
    char letter = FoldAscii(word[i++]);
    size_t digits = i;
    long value = 0;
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

int Fail(std::string& output, const std::string& what, int code) {
  AppendError(output, what, code);
  return code;
}

// The base folder as given ("C:\data\", "src/"), without its trailing separator. The command lines
// of Windows programs always end it with a backslash, which is taken off here on every system.
std::string TrimBaseFolder(const FileSystem& fs, const std::string& base) {
  size_t end = base.size();
  while (end > 1 && (fs.IsSeparator(base[end - 1]) || base[end - 1] == '\\') &&
         base[end - 2] != ':') {  // "C:\" stays the root of its drive
    --end;
  }
  return base.substr(0, end);
}

}  // namespace

int ParseCommand(const std::vector<std::string>& words, const FileSystem& fs, ParsedCommand& cmd,
                 std::string& output) {
  if (words.empty())
    return Fail(output, "no command", kErrorCommand);
  const std::string& verb = words[0];
  char c = verb.size() == 1 ? FoldAscii(verb[0]) : 0;
  if (c != 'a' && c != 'u' && c != 'x' && c != 'l' && c != 't') {
    return Fail(output, "unknown command '" + verb + "'", kErrorCommand);
  }
  cmd.command = c;
  size_t i = 1;
  for (; i < words.size() && !words[i].empty() && words[i][0] == '-'; ++i) {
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
    cmd.pattern = words[i++];  // a pattern even when it starts with '-'
  }
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (c == 'l' || c == 't' || w.size() <= 3 || w[0] != '-' || FoldAscii(w[1]) != 'j' ||
        FoldAscii(w[2]) != 'x') {
      return Fail(output, "unexpected word '" + w + "'", kErrorCommand);
    }
    cmd.exclusions.push_back(w.substr(3));
  }
  return kOk;
}

int RunCommandWords(const std::vector<std::string>& words, FileSystem& fs,
                    const CommandOptions& options, std::string& output) {
  output.clear();
  try {
    ParsedCommand cmd;
    int code = ParseCommand(words, fs, cmd, output);
    if (code != kOk)
      return code;
    CommandOptions effective;
    effective.threads = cmd.threads >= 0 ? cmd.threads : options.threads;
    effective.progress = options.progress;
    switch (cmd.command) {
      case 'a':
      case 'u':
        return RunAddCommand(cmd, fs, effective, output);
      case 'x':
        return RunExtractCommand(cmd, fs, effective, output);
      case 'l':
        return RunListCommand(cmd, fs, output);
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

int RunCommand(const std::string& command_line, FileSystem& fs, const CommandOptions& options,
               std::string& output) {
  output.clear();
  try {
    std::vector<std::string> words;
    if (!SplitCommandLine(command_line, words)) {
      AppendError(output, "unbalanced quote", kErrorCommand);
      return kErrorCommand;
    }
    return RunCommandWords(words, fs, options, output);
  } catch (...) {
    output = "out of memory\n";
    return kErrorMemory;
  }
}

}  // namespace lzh
