// "a" and "u" before anything is written: the members the archive holds, the files that match
// the pattern, and member by member what changes.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "archiver/command/add_internal.h"
#include "archiver/command/command_internal.h"
#include "archiver/command/temp_files.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

// What keeps a file out of the archive: the archive itself, the -jx paths. The archiver's own
// work files (temporary files, locks) are left out by their names.
struct Exclusions {
  std::unordered_set<std::string> keys;
  std::vector<FileInfo> identities;  // of the archive, when it exists

  bool Excludes(FileSystem& fs, const Candidate& c) const {
    for (const FileInfo& id : identities) {
      if (id.file_id != 0 && id.device == c.info.device && id.file_id == c.info.file_id) {
        return true;
      }
    }
    return keys.count(NativePathKey(fs, c.full)) != 0;
  }
};

// One folder's items, sorted by name; listed false when the folder could not be listed.
struct Listing {
  bool listed = false;
  std::vector<FolderItem> items;
};

// The listings of a folder and, with recurse, of every folder below it, by path relative to the
// base, all on the calling thread. On more threads the listing is faster under Wine (0.30 s for
// the benchmark tree on four, 0.58 s on one), but there each thread that lists leaves its Unix
// side a malloc arena that grows from one command to the next, and a resident caller would
// carry that all day: one thread keeps the process's memory flat.
std::unordered_map<std::string, Listing> ListTree(FileSystem& fs, const std::string& base,
                                                  const std::string& start, bool recurse) {
  std::unordered_map<std::string, Listing> tree;
  std::vector<std::string> depth{start};
  while (!depth.empty()) {
    std::vector<Listing> listed(depth.size());
    for (size_t i = 0; i < depth.size(); ++i) {
      const std::string& relative = depth[i];
      Listing& l = listed[i];
      l.listed = fs.ListFolder(relative.empty() ? base : JoinPath(fs, base, relative), l.items);
      std::sort(l.items.begin(), l.items.end(),
                [](const FolderItem& x, const FolderItem& y) { return x.name < y.name; });
    }
    std::vector<std::string> deeper;
    for (size_t i = 0; i < depth.size(); ++i) {
      for (const FolderItem& item : listed[i].items) {
        if (recurse && item.info.is_directory)
          deeper.push_back(depth[i].empty() ? item.name : JoinPath(fs, depth[i], item.name));
      }
      tree[depth[i]] = std::move(listed[i]);
    }
    depth = std::move(deeper);
  }
  return tree;
}

struct Walk {
  FileSystem& fs;
  const ParsedCommand& cmd;
  const Exclusions& exclusions;
  const std::unordered_map<std::string, Listing>& tree;
  std::vector<Candidate>& found;
  std::string& output;
  Result code = kOk;
};

void Collect(Walk& walk, const std::string& relative) {
  FileSystem& fs = walk.fs;
  std::string folder = relative.empty() ? walk.cmd.base : JoinPath(fs, walk.cmd.base, relative);
  auto listing = walk.tree.find(relative);
  if (listing == walk.tree.end() || !listing->second.listed) {
    AppendMessage(walk.output, Message::kFolderUnreadable, folder, kErrorWorkFile);
    walk.code = kErrorWorkFile;
    return;
  }
  for (const FolderItem& item : listing->second.items) {
    if (!item.info.is_directory && IsWorkFileName(item.name))
      continue;
    Candidate c;
    std::string child = relative.empty() ? item.name : JoinPath(fs, relative, item.name);
    c.full = JoinPath(fs, walk.cmd.base, child);
    c.info = item.info;
    if (MatchesPattern(walk.cmd.pattern, item.name) && !walk.exclusions.Excludes(fs, c)) {
      fs.ToArchivePath(child, c.member.path, c.member.unicode_path);
      c.member.is_directory = item.info.is_directory;
      c.member.attributes = item.info.attributes;
      c.member.size = item.info.is_directory ? 0 : item.info.size;
      c.member.mtime = item.info.mtime;
      c.member.creation_filetime = item.info.creation_filetime;
      c.member.write_filetime = item.info.write_filetime;
      c.member.access_filetime = item.info.access_filetime;
      walk.found.push_back(c);
    }
    if (item.info.is_directory && walk.cmd.recursive)
      Collect(walk, child);
  }
}

// Finds the old member a candidate stands for, by name; case-insensitively for ASCII letters
// where the file system folds case.
class OldIndex {
 public:
  OldIndex(const std::vector<MemberHeader>& old, bool fold_case) : fold_case_(fold_case) {
    for (size_t i = 0; i < old.size(); ++i) {
      by_path_.emplace(ArchivePathKey(old[i].path, std::u16string(), fold_case_), i);
      if (!old[i].unicode_path.empty()) {
        by_unicode_.emplace(ArchivePathKey(std::string(), old[i].unicode_path, fold_case_), i);
      }
    }
  }
  const size_t* Find(const NewMember& m) const {
    const auto& map = m.unicode_path.empty() ? by_path_ : by_unicode_;
    auto it = map.find(ArchivePathKey(m.path, m.unicode_path, fold_case_));
    return it == map.end() ? nullptr : &it->second;
  }

 private:
  bool fold_case_;
  std::unordered_map<std::string, size_t> by_path_, by_unicode_;
};

// Whether a candidate replaces or joins what the archive holds (its old member, if any, found).
bool Wanted(const ParsedCommand& cmd, const Plan& plan, const Candidate& cand, const size_t* old) {
  if (old == nullptr)
    return true;
  if (cand.member.is_directory || plan.old[*old].is_directory)
    return cand.member.is_directory != plan.old[*old].is_directory;
  if (cmd.command == 'a')
    return true;
  const MemberHeader& m = plan.old[*old];
  return cand.info.mtime > m.mtime + TimeTolerance(m);
}

}  // namespace

Result ReadOldMembers(FileSystem& fs, const std::string& archive,
                      std::vector<MemberHeader>& members, std::string& output) {
  FileInfo info;
  if (!fs.Stat(archive, info))
    return kOk;
  if (info.is_directory) {
    AppendMessage(output, Message::kArchiveIsFolder, archive, kErrorArchiveOpen);
    return kErrorArchiveOpen;
  }
  FILE* file = fs.Open(archive, "rb");
  if (file == nullptr)
    return ArchiveOpenFailure(fs, archive, output);
  ArchiveReader reader(file);
  Result code = ForEachMember(reader, [&](const MemberHeader& m) {
    members.push_back(m);
    return true;
  });
  std::fclose(file);
  if (code != kOk)
    AppendMessage(output, Message::kArchiveDamaged, archive, code);
  return code;
}

Result CollectCandidates(const ParsedCommand& cmd, FileSystem& fs, std::vector<Candidate>& found,
                         std::string& output) {
  Exclusions exclusions;
  exclusions.keys.insert(NativePathKey(fs, cmd.archive));
  FileInfo archive_info;
  if (fs.Stat(cmd.archive, archive_info))
    exclusions.identities.push_back(archive_info);
  for (const std::string& path : cmd.exclusions)
    exclusions.keys.insert(NativePathKey(fs, path));

  // A pattern with a folder ("sub\*.txt") starts in that folder; a folder that is not there
  // matches nothing.
  FileInfo start;
  if (cmd.pattern_folder.empty() ||
      (fs.Stat(JoinPath(fs, cmd.base, cmd.pattern_folder), start) && start.is_directory)) {
    std::unordered_map<std::string, Listing> tree =
        ListTree(fs, cmd.base, cmd.pattern_folder, cmd.recursive);
    Walk walk{fs, cmd, exclusions, tree, found, output, kOk};
    Collect(walk, cmd.pattern_folder);
    return walk.code;
  }
  return kOk;
}

Result MakePlan(const ParsedCommand& cmd, FileSystem& fs, Plan& plan, std::string& output) {
  Result code = kOk;
  OldIndex index(plan.old, fs.folds_case());
  std::vector<long> replacement(plan.old.size(), -1);
  std::vector<size_t> added;
  std::unordered_set<std::string> taken;
  for (size_t c = 0; c < plan.found.size(); ++c) {
    const Candidate& cand = plan.found[c];
    std::string key = ArchivePathKey(cand.member.path, cand.member.unicode_path, fs.folds_case());
    if (!taken.insert(key).second) {
      AppendMessage(output, Message::kSameNameButCase, cand.full);
      code = kErrorWorkFile;
      continue;
    }
    const size_t* old = index.Find(cand.member);
    if (!Wanted(cmd, plan, cand, old))
      continue;
    if (old != nullptr && replacement[*old] < 0) {
      replacement[*old] = static_cast<long>(c);
    } else {
      added.push_back(c);
    }
  }
  for (size_t i = 0; i < plan.old.size(); ++i) {
    if (replacement[i] < 0) {
      plan.entries.push_back({Step::kRaw, i});
    } else {
      // A file that replaces a stored file keeps that copy in case it cannot be read by then
      // (another program may hold it locked); a folder has nothing to keep.
      size_t c = static_cast<size_t>(replacement[i]);
      bool folder = plan.found[c].member.is_directory;
      long keep = folder || plan.old[i].is_directory ? -1 : static_cast<long>(i);
      plan.entries.push_back({folder ? Step::kFolder : Step::kFile, c, keep});
      ++plan.written;
    }
  }
  for (size_t c : added) {
    plan.entries.push_back({plan.found[c].member.is_directory ? Step::kFolder : Step::kFile, c});
    ++plan.written;
  }
  return code;
}

}  // namespace lzh
