#pragma once
// The one flush of a written stream, for the program's files and the archiver's alike.

#include <cstdio>

namespace platform {

// Pushes what was written to f through to the disk. False when any write to f failed (the stream's
// error flag), the flush failed, or the disk did not take it.
bool FlushFile(FILE* f);

}  // namespace platform
