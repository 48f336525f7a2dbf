#pragma once
// What a process holds, as far as the system tells: private memory, GDI and USER objects, handles.
// Wine answers some of these queries with 0 (GetGuiResources, GetProcessHandleCount); the handle
// count then comes from the system's handle table, which Wine does keep.

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <vector>

namespace app_test {

struct Footprint {
  unsigned long private_kib = 0;      // PrivateUsage, or the page-file usage where that is 0
  unsigned long working_set_kib = 0;  // resident memory
  unsigned long gdi = 0;
  unsigned long user = 0;
  unsigned long handles = 0;
};

// The entries of the system's handle table (information class 16) that belong to process_id.
inline unsigned long CountHandlesInTable(DWORD process_id) {
  struct Entry {
    ULONG owner;
    BYTE type;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  struct Table {
    ULONG count;
    Entry entries[1];
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr)
    return 0;
  std::vector<char> buffer(1 << 16);
  for (int attempt = 0; attempt < 12; ++attempt) {
    ULONG needed = 0;
    LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == 0) {
      const Table* table = reinterpret_cast<const Table*>(buffer.data());
      unsigned long count = 0;
      for (ULONG i = 0; i < table->count; ++i)
        count += table->entries[i].owner == process_id;
      return count;
    }
    buffer.resize(buffer.size() * 2);
  }
  return 0;
}

inline Footprint Measure(HANDLE process) {
  Footprint f;
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    SIZE_T private_bytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    f.private_kib = static_cast<unsigned long>(private_bytes / 1024);
    f.working_set_kib = static_cast<unsigned long>(memory.WorkingSetSize / 1024);
  }
  f.gdi = GetGuiResources(process, GR_GDIOBJECTS);
  f.user = GetGuiResources(process, GR_USEROBJECTS);
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles) && handles != 0)
    f.handles = handles;
  else
    f.handles = CountHandlesInTable(GetProcessId(process));
  return f;
}

inline void Print(const char* who, const char* when, const Footprint& f) {
  std::printf("%s %s: private %lu KiB, working set %lu KiB, GDI %lu, USER %lu, handles %lu\n", who,
              when, f.private_kib, f.working_set_kib, f.gdi, f.user, f.handles);
  std::fflush(stdout);
}

}  // namespace app_test
