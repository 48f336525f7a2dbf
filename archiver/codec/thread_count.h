#pragma once
// The archiver's one rule for how many threads a pool gets.

#include <algorithm>
#include <thread>

namespace lzh {

// requested when it is above 0; otherwise one per core, and at least one when the system cannot
// tell how many cores there are.
inline int ThreadCount(int requested) {
  if (requested > 0)
    return requested;
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace lzh
