#!/usr/bin/env bash
# Takes the picture of the settings dialog in docs/settings-dialog.png: starts Kelvane under Wine
# with the Japanese locale in a virtual desktop, in a start folder holding one sample job, restores
# its minimised window as a taskbar click does (the dialog opens), photographs the dialog, and
# closes it with "中止". A picture with no more than a handful of colours (nothing drawn) fails.
#   tools/screenshot.sh [output.png]
# KELVANE_BUILD_DIR names a Windows build that already holds kelvane.exe, UNLHA32.dll and
# kelvane_driver.exe; without it build/windows is built first. KELVANE_WINEPREFIX is the Wine prefix
# (build/wineprefix by default). Without a DISPLAY a private Xvfb is started. When a step fails,
# the program it started is stopped.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$top/docs/settings-dialog.png}")
cd "$top"

build=${KELVANE_BUILD_DIR:-}
if [ -z "$build" ]; then
  bash tools/setup.sh
  build=$top/build/windows
  # Configured as tools/test.sh and tools/run.sh do, so that they share build/windows.
  cmake -S . -B "$build" -G "Unix Makefiles" -DKELVANE_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target kelvane unlha32 kelvane_driver
fi
build=$(realpath "$build")
export KELVANE_WINEPREFIX=${KELVANE_WINEPREFIX:-$top/build/wineprefix}
source "$top/tools/desktop.sh"
wine_desktop=/desktop=KelvaneShot,720x440
driver=$build/kelvane_driver.exe
program=$(windows_path "$build/kelvane.exe")

xvfb_pid=
wine_pid=
cleanup() {
  trap '' INT TERM
  if [ -n "${drive_pid:-}" ]; then
    stop_program "$(windows_path "$driver")"
    kill "$drive_pid" 2>/dev/null || true
  fi
  if [ -n "$wine_pid" ]; then
    stop_program "$program"
    kill "$wine_pid" 2>/dev/null || true
    wait "$wine_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  source "$top/tools/xvfb.sh"
  start_xvfb 121 150 || {
    echo "screenshot: no free display number for Xvfb" >&2
    exit 1
  }
fi

work=$build/screenshot
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf '%s\r\n' 'Title1=日次バックアップ' 'Comment1=ドキュメントを平日の昼に保存' \
  'Backup1=C:\users\Public\Documents' 'Store1=D:\Backup\日次' 'WildName1=*.doc *.xls *.txt' \
  'Hour1=12:30' 'Stop1=0' 'Update1=1' 'WinEnd1=1' 'Every1=0/0111110' '' |
  iconv -f UTF-8 -t CP932 >Kelvane.ini

in_desktop "$program" >kelvane.log 2>&1 &
wine_pid=$!
wait_for_program "$program" 120
drive wait-main 60 >/dev/null
sleep 3  # the first schedule check has run: the caption is the scheduler's own
drive restore >/dev/null
sleep 2
read -r left top_edge right bottom < <(drive rect)
mkdir -p "$(dirname "$out")"
take_picture "$out" "$((right - left))x$((bottom - top_edge))+$left+$top_edge"
drive click 2 >/dev/null
drive wait-gone 20 >/dev/null
# The desktop's explorer ends with the last window in it; the clean-up stops what is left after
# half a minute.
for _ in $(seq 30); do
  kill -0 "$wine_pid" 2>/dev/null || break
  sleep 1
done
echo "screenshot: $out"
