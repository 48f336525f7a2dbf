#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine with a Japanese locale, in its own Wine
# prefix build/run/wineprefix (KELVANE_WINEPREFIX names another). Kelvane keeps its settings file
# Kelvane.ini in the folder it was started from; here that is build/run.
#
# With a display, Kelvane runs on it as it is. Without one, a private Xvfb on a free display number
# holds a Wine virtual desktop, where the minimised main window sits as a small bar. Once that
# window is there, a picture of the desktop goes to build/run/kelvane.png; then Enter in this
# terminal opens the settings dialog as a taskbar click does (and saves build/run/dialog.png), and
# Enter again closes it with "タイマセット".
#
# Ctrl+C (or the end of Kelvane) ends Kelvane and stops whatever this script started: the Xvfb and
# the prefix's Wine server with every program in it. A Wine server that was already serving the
# prefix before is left running; then only the programs this script started are stopped.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash tools/setup.sh
# KELVANE_BUILD_DIR puts the Windows build elsewhere (an engineer's own build folder).
build=${KELVANE_BUILD_DIR:-$top/build/windows}
cmake -S . -B "$build" -G "Unix Makefiles" -DKELVANE_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kelvane unlha32 kelvane_driver

mkdir -p build/run
cd build/run
program=$build/kelvane.exe
driver=$build/kelvane_driver.exe
prefix=${KELVANE_WINEPREFIX:-$top/build/run/wineprefix}
export KELVANE_WINEPREFIX=$prefix

xvfb_pid=
wine_pid=
reader_pid=
server_was_running=no
# Nothing interrupts the clean-up: the programs that end here may signal the process group again.
cleanup() {
  trap - EXIT
  trap '' INT TERM
  if [ -n "$reader_pid" ]; then
    kill "$reader_pid" 2>/dev/null || true
  fi
  if [ "$server_was_running" = no ] && [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" timeout 30 wineserver -k 2>/dev/null || true
  fi
  if [ -n "$wine_pid" ]; then
    stop_program "$(windows_path "$program")"
    kill "$wine_pid" 2>/dev/null || true
    wait "$wine_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'echo; echo "run: stopping"; exit 130' INT
trap 'exit 143' TERM

# A Wine server that serves this prefix already belongs to someone else: leave it running.
if [ -d "$prefix" ]; then
  server_dir=$(printf '/tmp/.wine-%s/server-%x-%x' "$(id -u)" "$(stat -c %d "$prefix")" \
    "$(stat -c %i "$prefix")")
  [ -S "$server_dir/socket" ] && server_was_running=yes
fi

source "$top/tools/desktop.sh"

if [ -n "${DISPLAY:-}" ]; then
  echo "run: Kelvane runs on the display $DISPLAY; a click on its taskbar button opens the" \
    "settings dialog. Ctrl+C here ends it."
  "$top/tools/wine-run.sh" "$(windows_path "$program")" &
  wine_pid=$!
  wait "$wine_pid"
  exit
fi

source "$top/tools/xvfb.sh"
if ! start_xvfb 90 140; then
  echo "run: no free display number for Xvfb" >&2
  exit 1
fi
wine_desktop=/desktop=Kelvane,1024x768
shot=$top/build/run/kelvane.png
dialog_shot=$top/build/run/dialog.png
echo "run: no display; Kelvane runs in a Wine virtual desktop on Xvfb $DISPLAY. Ctrl+C ends it."
rm -f "$shot" "$dialog_shot"
in_desktop "$(windows_path "$program")" &
wine_pid=$!

# The picture waits for Kelvane's window (a new prefix takes Wine half a minute to make), then for
# the first schedule check, which writes the caption.
if wait_for_program "$(windows_path "$program")" 120 && drive wait-main 60 >/dev/null; then
  sleep 2
  for _ in 1 2 3 4 5; do
    take_picture "$shot" 2>/dev/null && break
    rm -f "$shot"
    sleep 2
  done
fi
if [ -f "$shot" ]; then
  echo "run: screenshot saved to $shot"
elif kill -0 "$wine_pid" 2>/dev/null; then
  echo "run: Kelvane's window did not appear within two minutes; no screenshot" >&2
fi

# Each line of input (Enter in a terminal) opens the settings dialog and photographs it, or closes
# it again. The reader runs beside the wait for Kelvane, which a signal interrupts at once.
dialog_by_enter() {
  local dialog_open=no left top_edge right bottom
  while read -r _; do
    if [ "$dialog_open" = no ]; then
      drive restore >/dev/null || continue
      dialog_open=yes
      sleep 1
      if read -r left top_edge right bottom < <(drive rect) &&
        take_picture "$dialog_shot" "$((right - left))x$((bottom - top_edge))+$left+$top_edge"; then
        echo "run: the settings dialog is open; its picture is $dialog_shot"
      fi
    elif drive click 1 >/dev/null; then
      dialog_open=no
      echo "run: the dialog closed with タイマセット; the schedule runs"
    fi
  done
}
if kill -0 "$wine_pid" 2>/dev/null; then
  echo "run: Enter opens the settings dialog as a taskbar click does (its picture goes to" \
    "$dialog_shot); Enter again closes it with タイマセット."
  dialog_by_enter <&0 &
  reader_pid=$!
fi
status=0
wait "$wine_pid" || status=$?
wine_pid=
exit "$status"
