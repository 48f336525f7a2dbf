#!/usr/bin/env bash
# Kelvane end to end under Wine, as a user works it: start the program in a fresh start folder,
# open the settings dialog from the taskbar, enter a once-only job for the next minute through the
# dialog's fields, close with "タイマセット", wait for the scheduled run, check the archive (with
# lhasa), the report and the job record, open the dialog again, restore into the emptied source
# folder and compare, and close with "中止": the settings file holds the job and the program ends.
#   end_to_end.sh BUILD_DIR     (BUILD_DIR holds kelvane.exe, UNLHA32.dll, kelvane_driver.exe)
set -euo pipefail
build=$(realpath "$1")
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine_run=$top/tools/wine-run.sh
export KELVANE_WINEPREFIX=${KELVANE_WINEPREFIX:-$top/build/wineprefix}

fail() { echo "end_to_end: $*" >&2; exit 1; }
drive() { "$wine_run" "$build/kelvane_driver.exe" "$@" | tr -d '\r'; }
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
from_sjis() { iconv -f CP932 -t UTF-8 "$1"; }

work=$build/end-to-end
rm -rf "$work"
mkdir -p "$work/start" "$work/src/sub"
printf 'first file\r\n' >"$work/src/a.txt"
printf '日本語の名前のファイル\n' >"$work/src/日本語.txt"
head -c 200000 /dev/urandom >"$work/src/sub/b.bin"
cp -a "$work/src" "$work/expected"
store=$work/dst/nested   # missing: the dialog makes it when the job is accepted

command -v lhasa >/dev/null || fail "lhasa is not installed"

cd "$work/start"
"$wine_run" "$build/kelvane.exe" >"$work/kelvane.log" 2>&1 &
program=$!
trap 'kill $program 2>/dev/null || true' EXIT

[ "$(drive wait-main 60)" = ok ] || fail "the main window did not appear"
[ "$(drive restore)" = ok ] || fail "the dialog did not open on a taskbar click"
main=$(drive main)
[ "$main" = "1 Kelvane停止中" ] || fail "main window while the dialog is open: '$main'"

# The next minute, or the one after when this one is nearly over.
offset=1
[ "$(date +%S)" -ge 45 ] && offset=2
due=$(date -d "+$offset minute" +%H:%M)
drive set 1005 日次 >/dev/null
drive set 1006 "毎分の試験" >/dev/null
drive set 1001 "$(windows_path "$work/src")" >/dev/null
drive set 1002 "$(windows_path "$store")" >/dev/null
drive set 1003 "${due%%:*}" >/dev/null
drive set 1004 "${due##*:}" >/dev/null
drive click 1035 >/dev/null   # １回
drive click 1 >/dev/null      # タイマセット
sleep 2
[ -d "$store" ] || fail "the destination folder was not made when the job was accepted"
main=$(drive main)
[ "$main" = "1 Kelvane作動中" ] || fail "main window after タイマセット: '$main'"

echo "end_to_end: waiting for the run at $due"
for _ in $(seq 1 200); do
  [ -f "$store/日次.kvl" ] && break
  sleep 1
done
[ -f "$store/日次.kvl" ] || fail "no job record after the due time"
lhasa t "$store/日次.lzh" >"$work/lhasa.txt" 2>&1 || fail "lhasa t: $(cat "$work/lhasa.txt")"
# lhasa prints the Shift_JIS name of 日本語.txt as it is stored; the restore below compares it.
for member in a.txt sub/b.bin; do
  lhasa l "$store/日次.lzh" | grep -q " $member\$" || fail "$member is not in the archive"
done
lhasa l "$store/日次.lzh" | grep -q 'Total  *4 files' || fail "the archive does not hold 4 entries"
from_sjis "$store/日次.rst" | grep -q . || fail "the report is empty"
from_sjis "$store/日次.kvl" | grep -q '^Title0=日次' || fail "the job record lacks its Title"
from_sjis "$store/日次.kvl" | grep -q "^Hour0=$due" || fail "the job record lacks its time"

rm -rf "${work:?}/src/"*
[ "$(drive restore)" = ok ] || fail "the dialog did not open again"
[ "$(drive get 1005)" = 日次 ] || fail "the dialog does not show the job"
drive click 1012 >/dev/null   # リストア
question=$(drive answer "Kelvane Message" 6)
[ "$question" = "リストアを実行します。いいですか？" ] || fail "restore asked '$question'"
for _ in $(seq 1 60); do
  diff -r "$work/expected" "$work/src" >/dev/null 2>&1 && break
  sleep 1
done
diff -r "$work/expected" "$work/src" || fail "the restored files differ"

drive click 2 >/dev/null      # 中止
[ "$(drive wait-gone 30)" = ok ] || fail "the program did not end"
for _ in $(seq 1 30); do
  kill -0 $program 2>/dev/null || break
  sleep 1
done
kill -0 $program 2>/dev/null && fail "the program's process is still running"
from_sjis Kelvane.ini >"$work/settings.txt"
for line in 'Title1=日次' 'Comment1=毎分の試験' "Hour1=$due" 'Every1=2/'; do
  grep -q "^$line" "$work/settings.txt" || fail "Kelvane.ini lacks $line"
done
echo "end_to_end: passed"
