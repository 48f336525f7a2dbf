#pragma once
// The reason `x` gives for a member whose target path goes through a link in the target folder.

namespace lzh {

inline constexpr char kThroughLink[] = "a link in the target path";

}  // namespace lzh
