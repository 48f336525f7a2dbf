/*
 * Empties the stream's buffer before fsync, which sees only kernel data.
 */
#include "platform/file_flush.h"

#include <unistd.h>

namespace platform {

bool FlushFile(FILE* f) {
  if (std::fflush(f) != 0 || std::ferror(f))
    return false;
  return ::fsync(fileno(f)) == 0;
}

}  // namespace platform
