#pragma once
// The members x refuses for their stored path: a climb out of the target, a drive, a control
// character, a name with no form here.

#include <optional>
#include <string>
#include <vector>

#include "archiver/command/file_system.h"
#include "archiver/command/messages.h"
#include "archiver/format/member.h"

namespace lzh {

// Cuts a path into its components at every byte that sep says is a separator.
template <typename Text, typename IsSep>
std::vector<Text> Components(const Text& path, IsSep sep) {
  std::vector<Text> parts(1);
  for (auto c : path) {
    if (sep(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Why a member must not be written, or nothing when it may be (the message names the reason). Looks
// at the stored path, the unicode path and the path of the file system it turns into, since any of
// them may carry the trick. The stored paths are looked at first, so every file system gives the
// same reason for them. A path stored from a root ("\\dir\\file", "/tmp/file", "C:\\file") has lost
// its root and drive when it was read (MemberHeader::absolute), and lands below the target like any
// other.
std::optional<Message> RefusalReason(const FileSystem& fs, const MemberHeader& m, bool converted,
                                     const std::string& relative);

}  // namespace lzh
