// lzh: the archiver from a shell, through the same interpreter as the DLL.
//   lzh a -d1r1 out.lzh src/ '*.*'      lzh x -c1 out.lzh dst/ '*.*'      lzh l out.lzh
//   lzh t out.lzh                        -o5/-o6/-o7 method, -t<n> threads

#include <cstdio>
#include <string>
#include <vector>

#include "archiver/command/command.h"
#include "archiver/format/result.h"

namespace {

// The whole program; main is its one boundary.
int Run(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(
        "usage: lzh a|u [-o5|-o6|-o7] [-t<n>] archive.lzh folder/ pattern [-jx<path>...]\n"
        "       lzh x [-c1|-d1] archive.lzh folder/ pattern\n"
        "       lzh l|t archive.lzh\n",
        stderr);
    return 2;
  }
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string output;
  lzh::CommandOptions options;
  // A listing goes out as it is read: a million members need not be held in memory.
  options.on_output = [](const std::string& piece) {
    std::fwrite(piece.data(), 1, piece.size(), stdout);
  };
  lzh::Result code = lzh::RunCommandWords(words, lzh::NativeFileSystem(), options, output);
  std::fwrite(output.data(), 1, output.size(), stdout);
  std::fflush(stdout);
  if (code != lzh::kOk) {
    std::fprintf(stderr, "lzh: error 0x%04X: %s\n", static_cast<unsigned>(code),
                 lzh::ResultText(code));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    std::fputs("lzh: out of memory\n", stderr);
    return 1;
  }
}
