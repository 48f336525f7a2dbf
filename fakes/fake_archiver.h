#pragma once
// An archiver that records the command lines it is given and answers from a script. A hook runs
// while a command is "working", as the real one keeps the caller's messages flowing then, so tests
// can dispatch a nested timer message at that moment.

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "backup/archiver.h"
#include "platform/seam.h"

namespace fakes {

struct ArchiverCall {
  WindowHandle owner;
  std::string command_line;  // Shift_JIS bytes
  uint32_t output_size;
};

class FakeArchiver final : public Archiver {
 public:
  bool IsBound() override { return bound; }

  int32_t Command(WindowHandle owner, const char* command_line, char* output,
                  uint32_t output_size) override {
    calls.push_back({owner, command_line, output_size});
    if (output != nullptr && output_size > 0) {
      output[0] = 0;
      if (!outputs.empty()) {
        outputs.front().copy(output, output_size - 1);
        output[std::min<size_t>(outputs.front().size(), output_size - 1)] = 0;
        outputs.pop_front();
      }
    }
    ++running_;
    if (while_working)
      while_working(calls.back());
    --running_;
    if (!results.empty()) {
      int32_t result = results.front();
      results.pop_front();
      return result;
    }
    return default_result;
  }

  int32_t Busy() override {
    ++busy_queries;
    if (!busy_script.empty()) {
      int32_t value = busy_script.front();
      busy_script.pop_front();
      return value;
    }
    return running_ > 0 ? 1 : busy;
  }

  bool bound = true;
  std::vector<ArchiverCall> calls;
  std::deque<int32_t> results;      // one per call, in order; then default_result
  std::deque<std::string> outputs;  // the output text of each call, in order; then none
  int32_t default_result = 0;
  int32_t busy = 0;                 // what Busy reads between commands
  std::deque<int32_t> busy_script;  // taken first, one per Busy call
  int busy_queries = 0;
  std::function<void(const ArchiverCall&)> while_working;

 private:
  int running_ = 0;
};

// Installs an archiver for the lifetime of a test.
using ScopedArchiver = platform::Scoped<&UseArchiver>;

}  // namespace fakes
