#include "archiver/command/extract_refusals.h"

#include <cstdint>

namespace lzh {
namespace {

template <typename Text>
bool HasUnsafeComponent(const std::vector<Text>& parts) {
  for (const Text& p : parts) {
    if (p.size() == 2 && p[0] == '.' && p[1] == '.')
      return true;
  }
  const Text& first = parts.front();
  bool letter = !first.empty() &&
                ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z'));
  return letter && first.size() >= 2 && first[1] == ':';  // a drive
}

// Control characters never belong in a file name (Windows refuses them; elsewhere they could drive
// the terminal that lists the folder). No Shift_JIS trail byte is below 0x20.
template <typename Text>
bool HasControlCharacter(const Text& path) {
  for (auto c : path) {
    if (static_cast<uint32_t>(c) < 0x20 || c == 0x7F)
      return true;
  }
  return false;
}

}  // namespace

std::optional<Message> RefusalReason(const FileSystem& fs, const MemberHeader& m, bool converted,
                                     const std::string& relative) {
  if (HasUnsafeComponent(Components(m.path, [](char c) { return c == kPathSeparator; })) ||
      HasUnsafeComponent(
          Components(m.unicode_path, [](char16_t c) { return c == u'\\' || c == u'/'; }))) {
    return Message::kRefusedUnsafePath;
  }
  if (HasControlCharacter(m.path) || HasControlCharacter(m.unicode_path))
    return Message::kRefusedControlCharacter;
  if (!converted)
    return Message::kRefusedUnrepresentable;
  if (relative.empty() || (m.path.empty() && m.unicode_path.empty()))
    return Message::kRefusedEmptyName;
  if (fs.IsSeparator(relative[0]) || relative[0] == '\\')
    return Message::kRefusedAbsolutePath;
  auto native = Components(relative, [&fs](char c) { return fs.IsSeparator(c); });
  if (HasUnsafeComponent(native))
    return Message::kRefusedUnsafePath;
  return std::nullopt;
}

}  // namespace lzh
