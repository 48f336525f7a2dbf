#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine with a Japanese locale. Kelvane keeps its
# settings file Kelvane.ini in the folder it was started from; here that is build/run.
#
# With a display, Kelvane runs on it as it is. Without one, a private Xvfb on a free display number
# holds a Wine virtual desktop, where the minimised main window sits as a small bar that can be
# restored (which opens the settings dialog); a screenshot is taken once the splash has gone. When
# Kelvane ends, whatever this script started (the Xvfb, the prefix's wineserver) is stopped.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash tools/setup.sh
# KELVANE_BUILD_DIR puts the Windows build elsewhere (an engineer's own build folder).
build=${KELVANE_BUILD_DIR:-$top/build/windows}
cmake -S . -B "$build" -G "Unix Makefiles" -DKELVANE_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kelvane unlha32

mkdir -p build/run
cd build/run
program="$build/kelvane.exe"

if [ -n "${DISPLAY:-}" ]; then
  exec "$top/tools/wine-run.sh" "$program"
fi

prefix=${KELVANE_WINEPREFIX:-$top/build/wineprefix}
xvfb_pid=
server_was_running=no
cleanup() {
  if [ "$server_was_running" = no ] && [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A wineserver that serves this prefix already belongs to someone else: leave it running.
if [ -d "$prefix" ]; then
  server_dir=$(printf '/tmp/.wine-%s/server-%x-%x' "$(id -u)" "$(stat -c %d "$prefix")" \
    "$(stat -c %i "$prefix")")
  [ -S "$server_dir/socket" ] && server_was_running=yes
fi

source "$top/tools/xvfb.sh"
if ! start_xvfb 90 140; then
  echo "run: no free display number for Xvfb" >&2
  exit 1
fi
shot="$top/build/run/kelvane.png"
echo "run: no display; Kelvane runs in a Wine virtual desktop on Xvfb $DISPLAY."
echo "run: a screenshot after the splash goes to $shot (DISPLAY=$DISPLAY import -window root x.png for more)."

rm -f "$shot"
(
  # The splash stands for two seconds after the program starts; Wine takes a few more to start.
  sleep 12
  import -display "$DISPLAY" -window root "$shot" 2>/dev/null &&
    echo "run: screenshot saved to $shot"
) &
shot_pid=$!

status=0
# The Unix root is drive Z: in every Wine prefix.
windows_program="Z:$(printf '%s' "$program" | tr / '\\')"
"$top/tools/wine-run.sh" explorer /desktop=Kelvane,1024x768 "$windows_program" || status=$?
wait "$shot_pid" 2>/dev/null || true
exit "$status"
