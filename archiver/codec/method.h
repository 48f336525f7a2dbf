#pragma once
// Compression methods of LZH members, by their five-character ids.

#include <cstdint>
#include <cstring>

namespace lzh {

enum class Method : uint8_t { kLh0, kLh1, kLh4, kLh5, kLh6, kLh7, kLhd, kUnknown };

inline const char* MethodId(Method m) {
  switch (m) {
    case Method::kLh0:
      return "-lh0-";
    case Method::kLh1:
      return "-lh1-";
    case Method::kLh4:
      return "-lh4-";
    case Method::kLh5:
      return "-lh5-";
    case Method::kLh6:
      return "-lh6-";
    case Method::kLh7:
      return "-lh7-";
    case Method::kLhd:
      return "-lhd-";
    case Method::kUnknown:
      break;
  }
  return "-\?\?\?-";
}

// The method for a five-byte id, kUnknown for any other.
inline Method MethodFromId(const uint8_t* id) {
  static const Method all[] = {Method::kLh0, Method::kLh1, Method::kLh4, Method::kLh5,
                               Method::kLh6, Method::kLh7, Method::kLhd};
  for (Method m : all) {
    if (std::memcmp(id, MethodId(m), 5) == 0)
      return m;
  }
  return Method::kUnknown;
}

// Sliding-window size of the LZ methods, in bytes.
inline unsigned WindowSize(Method m) {
  switch (m) {
    case Method::kLh1:
    case Method::kLh4:
      return 4096;
    case Method::kLh5:
      return 8192;
    case Method::kLh6:
      return 32768;
    case Method::kLh7:
      return 65536;
    default:
      return 0;
  }
}

}  // namespace lzh
