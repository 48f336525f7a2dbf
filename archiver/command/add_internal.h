#pragma once
// The steps of "a" and "u", which add_command.cpp runs in turn: planning the members
// (add_plan.cpp), writing the new archive and reading it back (add_write.cpp), and putting it in
// the old one's place (archive_replace.cpp). Not part of the interpreter's interface.

#include <cstdio>
#include <string>
#include <vector>

#include "archiver/command/command_internal.h"
#include "archiver/format/archive_writer.h"

namespace lzh {

// A file or folder below the base that matches the pattern, as found and as it would be stored.
struct Candidate {
  std::string full;  // path in the file system
  FileInfo info;
  NewMember member;
};

// How one entry of the new archive is made: an old member copied as it is, a file, a folder.
enum class Step { kRaw, kFile, kFolder };

struct PlanEntry {
  Step step;
  size_t index;    // into the old members (kRaw) or the candidates
  long keep = -1;  // kFile: the old member it replaces, kept when the file cannot be read
};

// What one run reads and what it will write, entry by entry in the new archive's order.
struct Plan {
  bool archive_exists = false;
  FileInfo read_identity;  // of the archive as it was read, when it exists
  std::vector<MemberHeader> old;
  std::vector<Candidate> found;
  std::vector<PlanEntry> entries;
  size_t written = 0;  // file and folder entries new in this run
};

// The new archive while it is written, with the old one open beside it; removed unless committed.
struct TempArchive {
  FileSystem& fs;
  std::string path;
  FILE* file = nullptr;
  FILE* old = nullptr;        // the old archive, source of the raw copies
  FILE* old_check = nullptr;  // a second handle on it, for the verification
  bool committed = false;
  bool file_created = false;
  ~TempArchive() {
    Close();
    if (!committed && file_created)
      fs.Remove(path);
  }
  void Close() {
    if (file != nullptr)
      std::fclose(file);
    file = nullptr;
    CloseOld();
  }
  void CloseOld() {
    if (old != nullptr)
      std::fclose(old);
    if (old_check != nullptr)
      std::fclose(old_check);
    old = old_check = nullptr;
  }
};

// What a written archive holds: the files and folders new in it, and all its members.
struct WriteCount {
  size_t stored = 0, members = 0;
};

// The members of the archive as it is now; none when it does not exist yet.
[[nodiscard]] Result ReadOldMembers(FileSystem& fs, const std::string& archive,
                                    std::vector<MemberHeader>& members, std::string& output);

// The files and folders below cmd.base that match the pattern, less the archive itself and the
// -jx paths. Returns kOk, or kErrorWorkFile when a folder could not be listed (told in output).
[[nodiscard]] Result CollectCandidates(const ParsedCommand& cmd, FileSystem& fs,
                                       std::vector<Candidate>& found, std::string& output);

// Decides for each candidate whether it is added, replaces its stored copy, or leaves it alone.
[[nodiscard]] Result MakePlan(const ParsedCommand& cmd, FileSystem& fs, Plan& plan,
                              std::string& output);

// Writes the planned archive and puts it in the old one's place; the left-out files are not
// counted as stored, and those without a copy to keep not as members.
[[nodiscard]] Result WriteArchive(const ParsedCommand& cmd, FileSystem& fs,
                                  const CommandOptions& options, const Plan& plan,
                                  WriteCount& count, std::string& output);

// Puts the new archive in the old one's place while the name still holds the file this run read
// (or still nothing); else keeps it aside, or says why it could not be placed.
[[nodiscard]] Result PlaceArchive(FileSystem& fs, const std::string& archive, const Plan& plan,
                                  TempArchive& temp, std::string& output);

}  // namespace lzh
