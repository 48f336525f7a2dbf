// Encoder micro benchmark: compresses every file under the given paths with one method, one file
// after the other, and prints the time, speed and ratio. Files of more than one chunk use the
// encoder's threads unless -t1 (or -t<n>) limits them. With --verify it also decodes each stream.
//   encoder_bench [-5|-6|-7] [-t<n>] [--verify] path...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "archiver/codec/byte_stream.h"
#include "archiver/codec/lh_codec.h"

namespace {

// <chrono> does not build with the Shift_JIS execution character set (its "µs" literal).
double Now() {
  timespec ts;
  timespec_get(&ts, TIME_UTC);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Totals {
  uint64_t files = 0;
  uint64_t input = 0;
  uint64_t output = 0;  // raw streams
  uint64_t stored = 0;  // stored when not smaller, as the archive writer does
  double seconds = 0;
  uint64_t bad = 0;
};

bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.string().c_str(), "rb");
  if (!f)
    return false;
  data.clear();
  uint8_t chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    data.insert(data.end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

void Measure(lzh::Method method, int threads, const std::vector<uint8_t>& data, bool verify,
             const char* name, Totals& t) {
  lzh::MemorySink sink;
  double start = Now();
  {
    lzh::LhEncoder encoder(method, threads);
    // Pieces of 64 KiB, as the archive writer feeds it.
    size_t at = 0;
    while (at < data.size()) {
      size_t n = std::min<size_t>(65536, data.size() - at);
      encoder.Write(data.data() + at, n, sink);
      at += n;
    }
    encoder.Finish(sink);
  }
  t.seconds += Now() - start;
  t.files += 1;
  t.input += data.size();
  t.output += sink.bytes.size();
  t.stored += std::min(sink.bytes.size(), data.size());
  if (name)
    std::printf("%zu %zu %s\n", data.size(), sink.bytes.size(), name);
  if (verify && !data.empty()) {
    lzh::MemorySource source(sink.bytes.data(), sink.bytes.size());
    lzh::MemorySink back;
    auto status = lzh::DecodeLh(method, source, data.size(), back);
    if (status != lzh::DecodeStatus::kOk || back.bytes != data)
      ++t.bad;
  }
}

}  // namespace

int main(int argc, char** argv) {
  lzh::Method method = lzh::Method::kLh5;
  bool verify = false;
  bool each = false;
  int threads = 0;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-5") == 0)
      method = lzh::Method::kLh5;
    else if (std::strcmp(argv[i], "-6") == 0)
      method = lzh::Method::kLh6;
    else if (std::strcmp(argv[i], "-7") == 0)
      method = lzh::Method::kLh7;
    else if (std::strncmp(argv[i], "-t", 2) == 0)
      threads = std::atoi(argv[i] + 2);
    else if (std::strcmp(argv[i], "--verify") == 0)
      verify = true;
    else if (std::strcmp(argv[i], "--each") == 0)
      each = true;
    else
      paths.push_back(argv[i]);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: encoder_bench [-5|-6|-7] [-t<n>] [--verify] [--each] path...\n");
    return 2;
  }
  Totals t;
  std::vector<uint8_t> data;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) {
      if (ReadWhole(p, data))
        Measure(method, threads, data, verify, each ? p.c_str() : nullptr, t);
      continue;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(p, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (ec)
        break;
      if (it->is_regular_file(ec) && !it->is_symlink(ec) && ReadWhole(it->path(), data)) {
        Measure(method, threads, data, verify, each ? it->path().c_str() : nullptr, t);
      }
    }
  }
  double mb = static_cast<double>(t.input) / 1e6;
  std::printf(
      "%s: %llu files, %llu bytes -> %llu (%.2f %%), stored-if-larger %llu (%.2f %%), "
      "%.2f s, %.1f MB/s%s\n",
      lzh::MethodId(method), static_cast<unsigned long long>(t.files),
      static_cast<unsigned long long>(t.input), static_cast<unsigned long long>(t.output),
      100.0 * static_cast<double>(t.output) / static_cast<double>(t.input ? t.input : 1),
      static_cast<unsigned long long>(t.stored),
      100.0 * static_cast<double>(t.stored) / static_cast<double>(t.input ? t.input : 1), t.seconds,
      t.seconds > 0 ? mb / t.seconds : 0.0,
      verify ? (t.bad ? ", VERIFY FAILED" : ", verified") : "");
  if (verify && t.bad)
    std::printf("%llu streams did not decode\n", static_cast<unsigned long long>(t.bad));
  return t.bad ? 1 : 0;
}
