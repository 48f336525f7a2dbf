#pragma once
// 64-bit positions in a FILE*, for archives past 2 GiB on every platform.

#include <cstdint>
#include <cstdio>

namespace lzh {

inline bool SeekFile(FILE* file, uint64_t offset) {
#if defined(_WIN32)
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The size of the file, or -1; leaves the position at the end.
inline int64_t FileSize(FILE* file) {
#if defined(_WIN32)
  if (_fseeki64(file, 0, SEEK_END) != 0)
    return -1;
  return _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0)
    return -1;
  return ftello(file);
#endif
}

}  // namespace lzh
