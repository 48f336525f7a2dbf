#pragma once
// The heap of one command: while an object of this type lives, the DLL's operator new takes its
// memory from a heap of its own, and the object's end destroys that heap with all it holds.
// Everything allocated in the meantime must be freed before then.

#include <windows.h>

namespace unlha32 {

class CommandHeap {
 public:
  CommandHeap();
  ~CommandHeap();
  CommandHeap(const CommandHeap&) = delete;
  CommandHeap& operator=(const CommandHeap&) = delete;

 private:
  HANDLE heap_ = nullptr;
};

}  // namespace unlha32
