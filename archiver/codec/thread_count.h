#pragma once
// The archiver's rules for how many threads a pool gets.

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

// For threads whose work is mostly waiting for the file system (reading files whole ahead):
// ThreadCount(requested), but at most four. More only queue for the same disk, and under
// Wine for its one server; and there every thread that has called it leaves its Unix side a
// malloc arena of its own, which stays in the process after the command.
inline int FileThreadCount(int requested) {
  return std::min(ThreadCount(requested), 4);
}

}  // namespace lzh
