/*
 * Empties the stream's buffer before _commit, which knows only the descriptor.
 */
#include "platform/file_flush.h"

#include <io.h>

namespace platform {

bool FlushFile(FILE* f) {
  if (std::fflush(f) != 0 || std::ferror(f))
    return false;
  return _commit(_fileno(f)) == 0;
}

}  // namespace platform
