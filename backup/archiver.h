#pragma once
// The outside archiver library, UNLHA32.dll, as the program calls it: one command line per
// operation, and a busy test. The program binds the library once at start-up; until then, and when
// it cannot be bound, no command is sent and the archiver never reads as busy.

#include <cstdint>

#include "archiver/format/result_catalogue.h"
#include "platform/window_handle.h"

class Archiver {
 public:
  virtual ~Archiver() = default;
  // True when the library and both of its entry points were found.
  virtual bool IsBound() = 0;
  // Runs one command line (Shift_JIS) with owner as the window that keeps its messages flowing;
  // returns 0 on success or the archiver's error code. output receives at most output_size bytes.
  virtual int32_t Command(WindowHandle owner, const char* command_line, char* output,
                          uint32_t output_size) = 0;
  // Non-zero while the archiver runs a command.
  virtual int32_t Busy() = 0;
};

// The archiver in use: the one bound at start-up, or one that a test installed. Before either,
// an unbound stand-in whose IsBound is false.
Archiver& CurrentArchiver();

// Installs archiver (null puts the unbound stand-in back) and returns the one it replaces.
Archiver* UseArchiver(Archiver* archiver);

// The output buffer the program gives each command: room for the archiver's messages of one call,
// a line for each file left out and each failure, each naming its file.
constexpr uint32_t kArchiverOutputSize = 4096;

// The two entry points under the names the program uses. ArchiverCommand on an unbound archiver
// sends nothing and returns kArchiverNotBound; ArchiverBusy then reads as 0.
int32_t ArchiverCommand(WindowHandle owner, const char* command_line, char* output,
                        uint32_t output_size);
int32_t ArchiverBusy();
