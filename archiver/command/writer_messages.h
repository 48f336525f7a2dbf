#pragma once
// Texts of the archive writer's refusals around its locks, links and final replace, each put after
// the archive's path. English for `lzh`; kept together here so that one catalogue can take them.

namespace lzh {

// The lock name is taken by a link or a folder; followed by the path to remove.
inline constexpr char kLockNameTaken[] =
    ": a link or folder has the name of the archive's lock file; remove it and try again: ";
// The archive's own path is a link: it is never replaced by a plain file, nor written through.
inline constexpr char kArchiveIsLink[] =
    ": the archive's path is a link; give the path of the file it leads to\n";
// Another writer replaced or made the archive after this run read it; followed by where this
// run's new archive was kept.
inline constexpr char kWriterConflictKept[] =
    ": another writer changed the archive while this run was writing it; its archive is left as "
    "it is, and this run's new archive is kept as ";
// The same, when the new archive could not be kept either.
inline constexpr char kWriterConflictLost[] =
    ": another writer changed the archive while this run was writing it; its archive is left as "
    "it is, and this run's new archive could not be kept\n";
// x: a member whose target path goes through a link in the target folder.
inline constexpr char kThroughLink[] = "a link in the target path";

}  // namespace lzh
