#!/usr/bin/env bash
# Takes the picture of the settings dialog in docs/settings-dialog.png: starts Kelvane under Wine
# with the Japanese locale in a virtual desktop, in a start folder holding one sample job, restores
# its minimised window as a taskbar click does (the dialog opens), photographs the dialog, and
# closes it with "中止".
#   tools/screenshot.sh [output.png]
# KELVANE_BUILD_DIR names a Windows build that already holds kelvane.exe, UNLHA32.dll and
# kelvane_driver.exe; without it build/windows is built first. KELVANE_WINEPREFIX is the Wine prefix
# (build/wineprefix by default). Without a DISPLAY a private Xvfb is started.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$top/docs/settings-dialog.png}")
cd "$top"

build=${KELVANE_BUILD_DIR:-}
if [ -z "$build" ]; then
  bash tools/setup.sh
  build=$top/build/windows
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target kelvane unlha32 kelvane_driver
fi
build=$(realpath "$build")
export KELVANE_WINEPREFIX=${KELVANE_WINEPREFIX:-$top/build/wineprefix}
wine_run=$top/tools/wine-run.sh

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  source "$top/tools/xvfb.sh"
  start_xvfb 121 150 || {
    echo "screenshot: no free display number for Xvfb" >&2
    exit 1
  }
fi

# Wine has no "ＭＳ Ｐゴシック"; in this prefix the proportional IPA Gothic stands in for it, as the
# real font's metrics are proportional too (the default substitute is the fixed-pitch one).
"$wine_run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f \
  >/dev/null 2>&1

work=$build/screenshot
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf '%s\r\n' 'Title1=日次バックアップ' 'Comment1=ドキュメントを平日の昼に保存' \
  'Backup1=C:\users\Public\Documents' 'Store1=D:\Backup\日次' 'WildName1=*.doc *.xls *.txt' \
  'Hour1=12:30' 'Stop1=0' 'Update1=1' 'WinEnd1=1' 'Every1=0/0111110' '' |
  iconv -f UTF-8 -t CP932 >Kelvane.ini

desktop=/desktop=KelvaneShot,720x440
in_desktop() { "$wine_run" explorer "$desktop" "$@"; }
# The driver runs in the same virtual desktop, where it can see the program's windows. What the
# desktop's explorer returns is not the driver's status: the driver's answer tells.
drive() {
  local answer
  answer=$(in_desktop "$build/kelvane_driver.exe" "$@" | tr -d '\r')
  case $answer in failed:*) echo "screenshot: $* $answer" >&2; return 1 ;; esac
  printf '%s\n' "$answer"
}
in_desktop "$build/kelvane.exe" >kelvane.log 2>&1 &
sleep 2
drive wait-main 60 >/dev/null
sleep 3  # the first schedule check has run: the caption is the scheduler's own
drive restore >/dev/null
sleep 2
read -r left top_edge right bottom < <(drive rect)
mkdir -p "$(dirname "$out")"
import -window root -crop "$((right - left))x$((bottom - top_edge))+$left+$top_edge" +repage "$out"
drive click 2 >/dev/null
drive wait-gone 20 >/dev/null
WINEPREFIX=$KELVANE_WINEPREFIX timeout 30 wineserver -w || true
echo "screenshot: $out"
