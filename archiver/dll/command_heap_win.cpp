// Every allocation the DLL's C++ code makes goes through here. While a command runs it comes from
// a heap of that command alone, which is destroyed when the command returns: the whole of its
// memory goes back to the system at once. Through the C runtime's heap it would not: a backup of
// a few thousand files frees its buffers into that heap in pieces, and the heap keeps what it
// once held (about 110 MB after one backup of 6,500 files under Wine),
// which a resident caller would carry all day.
//
// Each block records the heap it came from, so that a block made outside a command (by a static
// initialiser, or before the first command) is freed to the process heap whenever it is freed.
// Nothing the DLL allocates during a command outlives it: the command's objects live on the stack
// of ordinal 1 and every thread it starts has ended before it returns.

#include "archiver/dll/command_heap_win.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace unlha32 {
namespace {

std::atomic<HANDLE> g_command_heap{nullptr};

// The block's heap sits in front of it; the header keeps the alignment that operator new owes.
constexpr size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kHeader >= sizeof(HANDLE));

void* Allocate(size_t size) noexcept {
  HANDLE heap = g_command_heap.load(std::memory_order_acquire);
  if (heap == nullptr) {
    heap = GetProcessHeap();
  }
  if (size > static_cast<size_t>(-1) - kHeader) {
    return nullptr;
  }
  void* block = HeapAlloc(heap, 0, size + kHeader);
  if (block == nullptr) {
    return nullptr;
  }
  *static_cast<HANDLE*>(block) = heap;
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept {
  if (pointer == nullptr) {
    return;
  }
  void* block = static_cast<char*>(pointer) - kHeader;
  HeapFree(*static_cast<HANDLE*>(block), 0, block);
}

void* AllocateOrThrow(size_t size) {
  void* pointer = Allocate(size == 0 ? 1 : size);
  if (pointer == nullptr) {
    throw std::bad_alloc();
  }
  return pointer;
}

}  // namespace

CommandHeap::CommandHeap() {
  // Growable, serialised: the command's threads share it.
  heap_ = HeapCreate(0, 0, 0);
  if (heap_ != nullptr) {
    g_command_heap.store(heap_, std::memory_order_release);
  }
}

CommandHeap::~CommandHeap() {
  if (heap_ != nullptr) {
    g_command_heap.store(nullptr, std::memory_order_release);
    HeapDestroy(heap_);
  }
}

}  // namespace unlha32

// The replaceable allocation functions. The array, nothrow and sized forms of the C++ library
// call these; the over-aligned forms keep the library's own pair (the DLL has no such types).
void* operator new(size_t size) {
  return unlha32::AllocateOrThrow(size);
}

void* operator new[](size_t size) {
  return unlha32::AllocateOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return unlha32::Allocate(size == 0 ? 1 : size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return unlha32::Allocate(size == 0 ? 1 : size);
}

void operator delete(void* pointer) noexcept {
  unlha32::Release(pointer);
}

void operator delete[](void* pointer) noexcept {
  unlha32::Release(pointer);
}

void operator delete(void* pointer, size_t) noexcept {
  unlha32::Release(pointer);
}

void operator delete[](void* pointer, size_t) noexcept {
  unlha32::Release(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  unlha32::Release(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  unlha32::Release(pointer);
}
