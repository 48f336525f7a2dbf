#pragma once
// The lines the command interpreter writes into its output, in one place: each in English, for
// the `lzh` command line, and in Japanese, for the DLL, whose caller shows them to people and
// stores them in its reports. A line names its file and says in plain words what happened.

#include <cstddef>
#include <string>

#include "archiver/format/result.h"

namespace lzh {

enum class MessageLanguage { kEnglish, kJapanese };

// The language of the lines written by the commands that run on this thread; English unless a
// MessageLanguageScope says otherwise. RunCommand sets it from CommandOptions.
MessageLanguage CurrentMessageLanguage();

class MessageLanguageScope {
 public:
  explicit MessageLanguageScope(MessageLanguage language);
  ~MessageLanguageScope();
  MessageLanguageScope(const MessageLanguageScope&) = delete;
  MessageLanguageScope& operator=(const MessageLanguageScope&) = delete;

 private:
  MessageLanguage previous_;
};

enum class Message {
  kSourceMissing,          // the base folder is not there
  kFolderUnreadable,       // a folder below it cannot be listed
  kStoreFolderMissing,     // the folder of the archive is not there
  kArchiveIsFolder,        // a folder has the archive's name
  kArchiveDamaged,         // the existing archive cannot be read through
  kArchiveHeld,            // another program holds the archive open
  kAnotherRunChanging,     // another writer holds the archive's lock
  kLockFileNotMade,        // the lock file cannot be made: the folder cannot be written
  kTempFileNotMade,        // no temporary file beside the archive: the folder cannot be written
  kChangedLeftOut,         // a file changed while it was read
  kVanishedLeftOut,        // a file was gone when its turn came
  kUnreadableLeftOut,      // a file could not be opened or read (locked, no right to read it)
  kSameNameButCase,        // two files whose names differ only in letter case
  kCancelledKept,          // the user stopped the command before the archive was replaced
  kDiskFull,               // the archive's disk is full
  kArchiveWriteFailed,     // another write error on the new archive
  kReadBackFailed,         // the new archive did not read back correctly
  kArchiveNotReplaced,     // the new archive could not take the old one's place
  kNothingAddedUnchanged,  // nothing new to add: the archive stays as it is
  kNothingAddedNoArchive,  // nothing could be added and there was no archive: none was made
  kNoFileMatches,          // the pattern matched no file and there was no archive: none was made
  kLockNameTaken,          // a link or a folder has the lock file's name (the second path)
  kArchiveIsLink,          // the archive's path is a link: never written through nor replaced
  kWriterConflictKept,     // another writer changed the archive; this run's is kept aside
  kWriterConflictLost,     // the same, and this run's archive could not be kept either
  // x: members not written. The reason comes first where the English line puts it first, so
  // that a caller's small output buffer keeps it.
  kRefusedUnsafePath,        // a ".." component or a drive in the stored path
  kRefusedControlCharacter,  // a control character in the stored name
  kRefusedUnrepresentable,   // the name has no form on this file system
  kRefusedEmptyName,         // the stored name is empty
  kRefusedAbsolutePath,      // the name turned into an absolute path here
  kRefusedThroughLink,       // a folder on the way to the target is a link
  kRefusedTempName,          // the name is that of the archiver's own temporary files
  kRefusedPathTooLong,       // the target path is too long for the system
  kSymlinkSkipped,           // a stored symbolic link, never made
};

// Appends the line of message about path (the file or folder it names) to output. With code, the
// English form is followed by (or, without its own text, is) the "path: error 0x...: text" line,
// and the Japanese one ends in the code's number.
void AppendMessage(std::string& output, Message message, const std::string& path,
                   Result code = kOk);
// The same for a message that names a second path (where something was kept).
void AppendMessage(std::string& output, Message message, const std::string& path,
                   const std::string& second, Result code);

// The closing line of an add: how many files went in and how many members the archive has.
void AppendAddSummary(std::string& output, size_t stored, size_t members);

// The closing line of an extract: how many files were written and how many were skipped.
void AppendExtractSummary(std::string& output, size_t extracted, size_t skipped);

// A short description of code in the current language.
const char* ResultDescription(Result code);

}  // namespace lzh
