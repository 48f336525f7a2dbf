#!/usr/bin/env bash
# Builds every configuration and runs every test:
#   build/native    g++, the portable core, the lzh front end and their tests
#   build/sanitize  g++ with AddressSanitizer and UndefinedBehaviorSanitizer, the same tests
#   build/fuzz      clang: the libraries and the libFuzzer targets, each fuzzer run for a bounded time
# (clang has no Shift_JIS execution charset, so the tests that need exact Japanese bytes run in the
# g++ builds; clang builds the libraries with its own warnings and runs the fuzzers.)
#   build/windows   MinGW-w64 cross build: kelvane.exe, UNLHA32.dll, tests run under Wine
# Before the builds it checks that the sources are clang-formatted (tools/format.sh --check): a file
# that differs fails the run at once. After them it checks that the shipped binaries carry no
# switch for tests: kelvane.exe and UNLHA32.dll must not hold the text KELVANE_ (in bytes or in
# UTF-16), the prefix of every variable that the build and the tests use.
# The Wine tests run in the prefix KELVANE_WINEPREFIX (build/wineprefix by default); at the end its
# Wine server, and no other, is stopped.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash tools/setup.sh

if ! differ=$(bash tools/format.sh --check); then
  echo "test: these files differ from clang-format (tools/format.sh fixes them):"
  echo "$differ"
  exit 1
fi

jobs=$(nproc)
# The same generator as tools/run.sh, so either script can reuse the other's build/windows.
configure() {  # configure DIR ARGS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G "Unix Makefiles" -DKELVANE_WERROR=ON "$@" >/dev/null
}

configure build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/native -j"$jobs"
configure build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKELVANE_FUZZ=ON -DKELVANE_FUZZ_SECONDS="${KELVANE_FUZZ_SECONDS:-60}"
cmake --build build/fuzz -j"$jobs" --target all_fuzzers
configure build/windows -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"
cmake --build build/windows -j"$jobs"

for shipped in build/windows/kelvane.exe build/windows/UNLHA32.dll; do
  if LC_ALL=C grep -qaP 'KELVANE_|K\x00E\x00L\x00V\x00A\x00N\x00E\x00_\x00' "$shipped"; then
    echo "test: $shipped holds the text KELVANE_ (a switch for tests in the shipped program)"
    exit 1
  fi
done

# Windows tests that make windows need a display: a private virtual one unless one is given.
prefix=${KELVANE_WINEPREFIX:-$top/build/wineprefix}
xvfb_pid=
# Nothing here may fail the run: the server or the display may have gone already.
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" timeout 30 wineserver -k 2>/dev/null || true
  fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  source "$top/tools/xvfb.sh"
  start_xvfb 91 120 || {
    echo "test: no free display number for Xvfb" >&2
    exit 1
  }
fi

ctest_args=(--output-on-failure -j"$jobs")
(cd build/native && ctest "${ctest_args[@]}")
(cd build/sanitize && ctest "${ctest_args[@]}")
(cd build/fuzz && ctest "${ctest_args[@]}" -L fuzz)
(cd build/windows && ctest "${ctest_args[@]}")
