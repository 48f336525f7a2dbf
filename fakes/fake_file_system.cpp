/*
 * Keeps a Windows-like file tree in memory, as one map from a folded path key to a node holding
 * the path as spelled, its attributes, contents and lock. Tests build the tree with the Add, Lock
 * and SetAttributes calls, which make missing parents or ignore missing paths. The code under test
 * goes through the platform calls, which turn each path into the same key and refuse what a
 * missing parent, a lock or an overlong path would prevent. Several of these also log their paths
 * for tests to check.
 */
#include "fakes/fake_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/shift_jis.h"
#include "platform/wildcard/wildcard_match.h"

namespace fakes {
namespace {

// The lookup key of a path: ASCII letters folded, one trailing backslash dropped (but not the one
// of a drive root). A trail byte is never folded, since it may look like an ASCII letter.
std::string Key(const std::string& path) {
  // "C:\Work\" and "c:\work" both give "c:\work", and "C:\" gives "c:", the key a drive is stored
  // under. Apart from a dropped end the key is as long as the path, which lets callers cut the
  // path by key lengths.
  std::string key;
  for (size_t i = 0; i < path.size();) {
    size_t n = platform::ShiftJisCharLength(path, i);
    if (n == 2) {
      key.append(path, i, 2);
    } else {
      char c = path[i];
      key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    i += n;
  }
  // Asks about a real separator, since the last byte may be the 0x5C trail byte of a character
  // such as "表".
  if (key.size() > 2 && platform::EndsInShiftJisSeparator(path))
    key.pop_back();
  if (key.size() == 3 && key[1] == ':' && key[2] == '\\')
    key.pop_back();
  return key;
}

// Where the last separator of a key is, Shift_JIS-aware; npos when there is none.
size_t LastSeparator(const std::string& key) {
  int at = platform::LastShiftJisSeparator(key);
  return at < 0 ? std::string::npos : static_cast<size_t>(at);
}

// "c:\work\a" gives "c:\work". A bare drive such as "c:" gives an empty string, which callers take
// as having no parent.
std::string ParentKey(const std::string& key) {
  size_t at = LastSeparator(key);
  return at == std::string::npos ? std::string() : key.substr(0, at);
}

// Works on the path as spelled, so a listing shows the original letter case and not the folded
// key.
std::string NameOf(const std::string& path) {
  std::string key = path;
  if (key.size() > 1 && platform::EndsInShiftJisSeparator(key))  // not a trail byte
    key.pop_back();
  size_t at = LastSeparator(key);
  return at == std::string::npos ? key : key.substr(at + 1);
}

// Windows paths stop at 259 bytes: a longer one names nothing that can be made.
constexpr size_t kLongestPath = 259;

}  // namespace

bool MatchesWindowsPattern(const char* pattern, const char* name) {
  return platform::MatchesWildcard(pattern, name, platform::NameEncoding::kCp932);
}

FakeFileSystem::FakeFileSystem() {
  AddDrive("C:");
  AddFolder("C:\\work");
  current_folder_ = "C:\\work";
}

const FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path) const {
  auto it = nodes_.find(Key(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path) {
  auto it = nodes_.find(Key(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

// A lock also stops reading, but the read-only attribute stops only writing.
bool FakeFileSystem::Writable(const Node& node) {
  return !node.folder && !node.locked && (node.attributes & platform::kAttributeReadOnly) == 0;
}

// A drive has no parent, so CreateFolder can never make one; drives come from the Add calls.
bool FakeFileSystem::ParentExists(const std::string& key) const {
  std::string parent = ParentKey(key);
  if (parent.empty())
    return false;
  auto it = nodes_.find(parent);
  return it != nodes_.end() && it->second.folder;
}

void FakeFileSystem::AddDrive(const std::string& drive) {
  Node& node = nodes_[Key(drive)];
  node.path = drive;
  node.folder = true;
  node.attributes = platform::kAttributeDirectory;
}

void FakeFileSystem::AddFolder(const std::string& path, uint32_t attributes) {
  std::string key = Key(path);
  std::string parent = ParentKey(key);
  // Makes missing parents from the top down, in the caller's spelling. The recursion ends at the
  // drive, whose parent key is empty.
  if (!parent.empty() && nodes_.find(parent) == nodes_.end())
    AddFolder(path.substr(0, parent.size()));
  Node& node = nodes_[key];
  // Drops a trailing backslash from the stored path: "C:\Work\" has 8 bytes and its key 7, so
  // "C:\Work" is kept.
  node.path = path.size() > key.size() ? path.substr(0, key.size()) : path;
  node.folder = true;
  node.attributes = attributes | platform::kAttributeDirectory;
}

void FakeFileSystem::AddFile(const std::string& path, const std::string& contents,
                             uint32_t attributes) {
  std::string key = Key(path);
  std::string parent = ParentKey(key);
  if (!parent.empty() && nodes_.find(parent) == nodes_.end())
    AddFolder(path.substr(0, parent.size()));
  // Adding over an existing file replaces its spelling, attributes and contents but leaves its
  // lock as it was.
  Node& node = nodes_[key];
  node.path = path;
  node.folder = false;
  node.attributes = attributes;
  node.contents = contents;
}

void FakeFileSystem::Lock(const std::string& path) {
  if (Node* node = Find(path))
    node->locked = true;
}

void FakeFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  // The directory bit follows the node's kind, so a caller can neither clear it on a folder nor
  // lose it by leaving it out.
  if (Node* node = Find(path))
    node->attributes = attributes | (node->folder ? platform::kAttributeDirectory : 0);
}

void FakeFileSystem::Remove(const std::string& path) {
  std::string key = Key(path);
  // The backslash keeps siblings apart: removing C:\work takes C:\work\a with it but leaves
  // C:\work2.
  std::string prefix = key + "\\";
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it->first == key || it->first.compare(0, prefix.size(), prefix) == 0)
      it = nodes_.erase(it);
    else
      ++it;
  }
}

uint32_t FakeFileSystem::GetAttributes(const char* path) {
  const Node* node = Find(path);
  return node == nullptr ? platform::kInvalidAttributes : node->attributes;
}

bool FakeFileSystem::ListFolder(const char* search, size_t limit,
                                std::vector<platform::ListedEntry>& entries) {
  // Logged before any check, so searches that fail are in the list too.
  listed.push_back(search);
  entries.clear();
  std::string text = search;
  size_t at = LastSeparator(text);
  if (at == std::string::npos)
    return false;
  std::string folder_key = Key(text.substr(0, at));
  std::string pattern = text.substr(at + 1);
  auto folder = nodes_.find(folder_key);
  if (folder == nodes_.end() || !folder->second.folder)
    return false;

  std::vector<std::pair<std::string, uint32_t>> found;
  // A drive root has no "." and ".." entries; other folders offer them to the pattern like any
  // name.
  bool drive_root = folder_key.size() == 2 && folder_key[1] == ':';
  if (!drive_root) {
    for (const char* dots : {".", ".."})
      if (MatchesWindowsPattern(pattern.c_str(), dots))
        found.emplace_back(dots, platform::kAttributeDirectory);
  }
  for (const auto& [key, node] : nodes_) {
    // Comparing parent keys keeps direct children only, not what lies deeper.
    if (ParentKey(key) != folder_key)
      continue;
    std::string name = NameOf(node.path);
    // A name needs room for its terminating zero in the fixed-size field, so a longer one is left
    // out.
    if (name.size() >= sizeof(platform::ListedEntry::name))
      continue;
    if (MatchesWindowsPattern(pattern.c_str(), name.c_str()))
      found.emplace_back(name, node.attributes);
  }
  // No match counts as a failure, as it does for a Windows search. A list cut short by the limit
  // still succeeds.
  if (found.empty())
    return false;
  for (const auto& [name, attributes] : found) {
    if (entries.size() >= limit)
      break;
    platform::ListedEntry& entry = entries.emplace_back();
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name.c_str(), name.size());
    entry.attributes = attributes;
  }
  return true;
}

bool FakeFileSystem::CanOpenForReading(const char* path) {
  opened.push_back(path);
  const Node* node = Find(path);
  return node != nullptr && !node->folder && !node->locked;
}

bool FakeFileSystem::CreateFolder(const char* path) {
  created.push_back(path);
  std::string key = Key(path);
  // An existing folder or file of that name makes the call fail, as CreateDirectory does. The path
  // is already in the log by then.
  if (key.empty() || std::strlen(path) > kLongestPath || nodes_.count(key) != 0 ||
      !ParentExists(key))
    return false;
  AddFolder(path);
  return true;
}

bool FakeFileSystem::ReadFile(const char* path, std::string& contents) {
  read.push_back(path);
  // Cleared first, so a failed read never leaves the caller with old contents.
  contents.clear();
  const Node* node = Find(path);
  if (node == nullptr || node->folder || node->locked)
    return false;
  contents = node->contents;
  return true;
}

bool FakeFileSystem::ReplaceFile(const char* path, const char* data, size_t size) {
  std::string text = path;
  // Failures asked for by a test come before all other checks. The suffix is compared byte by byte
  // with the path as given, so letter case matters here, unlike in the lookups.
  for (const std::string& suffix : failing_suffixes_)
    if (text.size() >= suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
      return false;
  std::string key = Key(text);
  if (key.empty() || text.size() > kLongestPath || !ParentExists(key))
    return false;
  const Node* existing = Find(text);
  if (existing != nullptr && !Writable(*existing))
    return false;
  // The new content goes into a temporary beside the target first, as the real one writes it: a
  // folder or a file that refuses writing in the temporary's place fails the write.
  std::string temporary;
  const Node* in_the_way = platform::TemporaryPathFor(path, temporary) ? Find(temporary) : nullptr;
  if (in_the_way != nullptr && !Writable(*in_the_way))
    return false;
  // Overwriting keeps the file's old spelling and attributes; a new file gets the archive
  // attribute.
  AddFile(existing != nullptr ? existing->path : text, std::string(data, size),
          existing != nullptr ? existing->attributes : platform::kAttributeArchive);
  // Only successful writes are logged, so an empty list proves that nothing was stored, not that
  // nothing was tried.
  replaced.push_back(text);
  return true;
}

bool FakeFileSystem::RenameFile(const char* from, const char* to) {
  Node* source = Find(from);
  std::string key = Key(to);
  // An existing target is refused, even when it is the source itself: "a.txt" to "A.TXT" has one
  // key and fails. A read-only source may still be renamed.
  if (source == nullptr || source->folder || source->locked || key.empty() ||
      std::strlen(to) > kLongestPath || Find(to) != nullptr || !ParentExists(key))
    return false;
  // Copied before the erase, which destroys the node that source points to.
  Node moved = *source;
  moved.path = to;
  nodes_.erase(Key(from));
  nodes_[key] = moved;
  renamed.push_back(std::string(from) + ">" + to);
  return true;
}

bool FakeFileSystem::GetCurrentFolder(char* buffer, int size) {
  if (size <= 0)
    return false;
  // The size counts the terminating zero: "C:\work" has 7 bytes and needs a buffer of 8. A smaller
  // one receives an empty string.
  if (current_folder_.size() >= static_cast<size_t>(size)) {
    buffer[0] = 0;
    return false;
  }
  std::memcpy(buffer, current_folder_.c_str(), current_folder_.size() + 1);
  return true;
}

bool FakeFileSystem::Exists(const std::string& path) const {
  return Find(path) != nullptr;
}

bool FakeFileSystem::IsFolder(const std::string& path) const {
  const Node* node = Find(path);
  return node != nullptr && node->folder;
}

// A missing file and an empty one both give an empty string; Exists tells them apart. Locks are
// ignored here.
std::string FakeFileSystem::Contents(const std::string& path) const {
  const Node* node = Find(path);
  return node == nullptr ? std::string() : node->contents;
}

// Takes in every depth below the folder but not the folder itself, and returns the paths as
// spelled.
std::vector<std::string> FakeFileSystem::PathsBelow(const std::string& folder) const {
  std::string prefix = Key(folder) + "\\";
  std::vector<std::string> paths;
  for (const auto& [key, node] : nodes_)
    if (key.compare(0, prefix.size(), prefix) == 0)
      paths.push_back(node.path);
  return paths;
}

}  // namespace fakes
