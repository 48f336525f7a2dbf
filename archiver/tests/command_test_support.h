#pragma once
// Helpers for the command interpreter's tests: real scratch folders, the command lines the program
// sends, a file system wrapper that can be told to fail, and the outside reader `lha` as a peer.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archiver/codec/byte_stream.h"
#include "archiver/command/command.h"
#include "archiver/command/temp_files.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/result.h"
#include "archiver/tests/test_support.h"

namespace lzh::command_test {

inline std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!test::ReadWholeFile(path, bytes))
    return "<missing>";
  return Text(bytes);
}

inline bool WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

inline void SetMtime(const std::string& path, int64_t t) {
  struct utimbuf times = {static_cast<time_t>(t), static_cast<time_t>(t)};
  utime(path.c_str(), &times);
}

inline int64_t Mtime(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : -1;
}

inline bool Exists(const std::string& path) {
  std::error_code e;
  return std::filesystem::exists(std::filesystem::symlink_status(path, e));
}

// The names of the archiver's work files (temporary files and locks) in folder, links included.
inline std::vector<std::string> WorkFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator(folder, e)) {
    std::string name = entry.path().filename().string();
    if (IsWorkFileName(name))
      names.push_back(name);
  }
  return names;
}

// Only the temporary files among them.
inline std::vector<std::string> TempFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : WorkFiles(folder)) {
    if (name.compare(0, 9, "~lzhlock-") != 0)
      names.push_back(name);
  }
  return names;
}

// True for a temporary file of the archiver directly in folder.
inline bool IsTempFileIn(const std::string& path, const std::string& folder) {
  std::filesystem::path p(path);
  return p.parent_path() == std::filesystem::path(folder) &&
         IsWorkFileName(p.filename().string()) &&
         p.filename().string().compare(0, 9, "~lzhlock-") != 0;
}

// The id of a process that has ended (one just started and waited for).
inline uint32_t EndedProcessId() {
  pid_t child = fork();
  if (child == 0)
    _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<uint32_t>(child);
}

// Some text that compresses, different for each seed.
inline std::string SampleText(int seed, size_t lines) {
  std::string s;
  for (size_t i = 0; i < lines; ++i) {
    s += "line " + std::to_string(i * 7 + static_cast<size_t>(seed)) + " of sample " +
         std::to_string(seed) + "\n";
  }
  return s;
}

// The program's command lines, with '/' between Store and Title as POSIX paths need; the base
// folder keeps the program's trailing backslash.
inline std::string AddLine(const std::string& archive, const std::string& base,
                           const std::string& pattern, const std::string& exclusions = "") {
  return "a -d1r1 \"" + archive + "\" \"" + base + "\\\" " + pattern + exclusions;
}
inline std::string UpdateLine(const std::string& archive, const std::string& base,
                              const std::string& pattern, const std::string& exclusions = "") {
  return "u -d1r1 \"" + archive + "\" \"" + base + "\\\" " + pattern + exclusions;
}
inline std::string RestoreLine(const std::string& archive, const std::string& base, bool always) {
  return std::string(always ? "x -c1" : "x -d1") + " \"" + archive + "\" \"" + base + "\\\" *.*";
}

struct Outcome {
  int code = -1;
  std::string output;
};

// japanese: the output's lines in Japanese, as the DLL asks for them.
inline Outcome RunLine(const std::string& line, FileSystem& fs = NativeFileSystem(),
                       bool read_ahead = false, bool japanese = false) {
  Outcome o;
  CommandOptions options;
  options.threads = 2;
  options.read_ahead = read_ahead;
  options.japanese_messages = japanese;
  o.code = RunCommand(line, fs, options, o.output);
  return o;
}

// One member of an archive as read back, with its stored bytes (header and data).
struct StoredMember {
  MemberHeader header;
  std::string raw;
  std::string Name() const {
    std::string name = header.path;
    for (char& c : name) {
      if (c == kPathSeparator)
        c = '/';
    }
    return name;
  }
};

inline std::vector<StoredMember> ReadMembers(const std::string& archive) {
  std::vector<StoredMember> members;
  FILE* f = std::fopen(archive.c_str(), "rb");
  if (f == nullptr)
    return members;
  ArchiveReader reader(f);
  for (;;) {
    StoredMember m;
    bool end = false;
    if (reader.Next(m.header, end) != kOk || end)
      break;
    MemorySink sink;
    if (reader.CopyRaw(m.header, sink) != kOk)
      break;
    m.raw = Text(sink.bytes);
    members.push_back(m);
  }
  std::fclose(f);
  return members;
}

inline const StoredMember* FindMember(const std::vector<StoredMember>& members,
                                      const std::string& name) {
  for (const StoredMember& m : members) {
    if (m.Name() == name)
      return &m;
  }
  return nullptr;
}

using test::HaveTool;

// lhasa's test of the archive; true also when lhasa is not installed (the interpreter's own test
// runs).
inline bool LhaAccepts(const std::string& archive) {
  if (!HaveTool("lhasa"))
    return true;
  std::string command = "lhasa t '" + archive + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Every call goes to the native file system unless a hook says otherwise.
class HookedFileSystem : public FileSystem {
 public:
  std::function<FILE*(const std::string&, const char*)> open_hook;  // null result: fall through
  std::function<bool(const std::string&)> open_fails;
  std::function<bool(const std::string&)> list_fails;  // true: the folder cannot be listed
  bool replace_fails = false;
  bool held_by_another = false;  // what HeldByAnother says of every path
  bool flush_fails = false;
  std::function<void()> flush_hook;  // called as a file is flushed
  bool fold_case = false;  // true: names compare as on Windows, "A.txt" and "a.txt" are one file

  char separator() const override { return base_.separator(); }
  bool folds_case() const override { return fold_case; }
  bool IsSeparator(char c) const override { return base_.IsSeparator(c); }
  bool ListFolder(const std::string& folder, std::vector<FolderItem>& items) override {
    if (list_fails && list_fails(folder))
      return false;
    return base_.ListFolder(folder, items);
  }
  bool Stat(const std::string& path, FileInfo& info) override { return base_.Stat(path, info); }
  bool Identify(const std::string& path, FileInfo& info) override {
    return base_.Identify(path, info);
  }
  bool PlaceNew(const std::string& from, const std::string& to) override {
    return !replace_fails && base_.PlaceNew(from, to);
  }
  bool RemoveIfUnheld(const std::string& path) override { return base_.RemoveIfUnheld(path); }
  FILE* Open(const std::string& path, const char* mode) override {
    if (open_fails && open_fails(path))
      return nullptr;
    if (open_hook) {
      if (FILE* f = open_hook(path, mode))
        return f;
    }
    return base_.Open(path, mode);
  }
  bool Flush(FILE* file) override {
    if (flush_hook)
      flush_hook();
    return !flush_fails && base_.Flush(file);
  }
  bool Replace(const std::string& from, const std::string& to) override {
    return !replace_fails && base_.Replace(from, to);
  }
  bool HeldByAnother(const std::string&) override { return held_by_another; }
  bool Remove(const std::string& path) override { return base_.Remove(path); }
  bool MakeFolder(const std::string& path) override { return base_.MakeFolder(path); }
  bool SetInfo(const std::string& path, const FileInfo& info) override {
    return base_.SetInfo(path, info);
  }
  bool Lock(const std::string& path, intptr_t& handle, bool& busy) override {
    return base_.Lock(path, handle, busy);
  }
  void Unlock(const std::string& path, intptr_t handle) override { base_.Unlock(path, handle); }
  uint32_t ProcessId() override { return base_.ProcessId(); }
  bool PathFits(const std::string& path) override { return base_.PathFits(path); }
  void ToArchivePath(const std::string& relative, std::string& path,
                     std::u16string& unicode_path) override {
    base_.ToArchivePath(relative, path, unicode_path);
  }
  bool FromArchivePath(const std::string& path, const std::u16string& unicode_path,
                       std::string& relative) override {
    return base_.FromArchivePath(path, unicode_path, relative);
  }

 private:
  FileSystem& base_ = NativeFileSystem();
};

// A scratch folder with a source tree "src", a store "store" and a restore target "dst".
class CommandFixtureBase {
 public:
  CommandFixtureBase() {
    root = scratch.path().string();
    src = root + "/src";
    store = root + "/store";
    dst = root + "/dst";
    archive = store + "/job.lzh";
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(store);
  }
  test::ScratchDir scratch;
  std::string root, src, store, dst, archive;
};

}  // namespace lzh::command_test
