#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine with a Japanese locale: on the current display,
# or on a virtual one (Xvfb) when there is none. Kelvane keeps its settings file Kelvane.ini in the
# folder it was started from; here that is build/run.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash tools/setup.sh
cmake -S . -B build/windows -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/windows -j"$(nproc)" --target kelvane unlha32

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display; starting a virtual one (Xvfb :90). Screenshots: DISPLAY=:90 import -window root shot.png"
  Xvfb :90 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  export DISPLAY=:90
  sleep 1
fi
mkdir -p build/run
cd build/run
exec "$top/tools/wine-run.sh" "$top/build/windows/kelvane.exe"
