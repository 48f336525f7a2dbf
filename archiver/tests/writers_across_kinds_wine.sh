#!/usr/bin/env bash
# Writers of different kinds on one archive, for real: the native `lzh` and UNLHA32.dll under Wine
# (through dll_driver.exe), and the DLL in two Wine servers (two prefixes, as two computers on one
# shared folder). The first writer is slow on purpose; the second starts once the first holds the
# archive's lock, and must be refused (0x8018) while the first one still runs. Then the leftovers
# of killed runs of either kind, links planted where the DLL would remove or write, and Japanese
# names written by either and read by the other and by the peers lhasa, 7-Zip and bsdtar.
#   writers_across_kinds_wine.sh <native lzh> <dll_driver.exe> <wine-run.sh> <work folder>
# Exits 77 (skipped) when the native `lzh` has not been built.
set -u
lzh=$1 driver=$2 wine_run=$3 work=$4
[ -x "$lzh" ] || { echo "no native lzh at $lzh: skipped"; exit 77; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
win() { echo "Z:${1//\//\\}"; }  # a Unix path as Wine's drive Z: names it

rm -rf "$work"
mkdir -p "$work/src" "$work/small" "$work/store" "$work/dst"
# Text is slow to pack with one thread: about 8 s natively for these 190 MB.
for i in 1 2 3 4; do seq $((i * 10000000)) $((i * 10000000 + 5000000)) >"$work/src/big$i.txt"; done
echo small >"$work/small/small.txt"
archive=$work/store/job.lzh

native() { "$lzh" "$@" >"$work/out" 2>&1; }
dll() { "$wine_run" "$driver" "$@" >"$work/out" 2>&1; }
dll_in() {  # dll_in PREFIX ARGS...: the DLL in a Wine server of its own
  local prefix=$1
  shift
  KELVANE_WINEPREFIX=$prefix "$wine_run" "$driver" "$@" >"$work/out" 2>&1
}
slow_add_native() { "$lzh" a -d1r1 -t1 "$archive" "$work/src/" '*.*' >"$work/first" 2>&1; }
slow_add_dll() {
  "$wine_run" "$driver" a -d1r1 -t1 "$(win "$archive")" "$(win "$work/src")\\" '*.*' \
    >"$work/first" 2>&1
}
wait_for() {  # wait_for GLOB: until a file matches (at most 60 s)
  for _ in $(seq 6000); do
    compgen -G "$1" >/dev/null && return 0
    sleep 0.01
  done
  return 1
}
# Whether the last writer's output says one of the texts given: lzh writes English in UTF-8, the
# DLL Japanese in Shift_JIS.
said() {
  local patterns=()
  for text in "$@"; do patterns+=(-e "$text"); done
  { cat "$work/out"; iconv -f CP932 -t UTF-8 "$work/out" 2>/dev/null; } | grep -qF "${patterns[@]}"
}
archive_holds_big() { "$lzh" t "$archive" >/dev/null 2>&1 && "$lzh" l "$archive" | grep -q big4.txt; }

# One overlap: first in the background, second once the lock is there.
overlap() {  # overlap WHAT FIRST SECOND...
  local what=$1 first=$2
  shift 2
  rm -f "$archive"
  $first &
  local pid=$!
  wait_for "$work/store/~lzhlock-*" || fail "$what: the first writer never took the lock"
  "$@"
  local second=$?
  local still_running=0
  kill -0 "$pid" 2>/dev/null && still_running=1
  wait "$pid"
  local first_status=$?
  [ "$first_status" = 0 ] || fail "$what: the first writer failed: $(cat "$work/first")"
  if [ "$still_running" = 0 ]; then
    fail "$what: the first writer ended before the second did (no overlap; too fast a machine?)"
  elif [ "$second" = 0 ] || ! grep -q "0x8018" "$work/out" ||
    ! said "another run is changing this archive" "ほかの処理がこの書庫を書き換えています"; then
    fail "$what: the second writer was not refused: $(cat "$work/out")"
  fi
  archive_holds_big || fail "$what: the archive is not the first writer's whole archive"
}

overlap "native first, DLL second" slow_add_native \
  dll a -d1r1 "$(win "$archive")" "$(win "$work/small")\\" '*.*'
overlap "DLL first, native second" slow_add_dll \
  native a -d1r1 "$archive" "$work/small/" '*.*'
prefix2=$work/wineprefix2
dll_in "$prefix2" l "$(win "$work/none.lzh")"  # the second prefix is made before the overlap
overlap "DLL in two Wine servers" slow_add_dll \
  dll_in "$prefix2" a -d1r1 "$(win "$archive")" "$(win "$work/small")\\" '*.*'

# A running writer's temporary file is not a leftover to the other kind's removal, and a killed
# run's is, whatever its process id.
other=$work/store/other.lzh
for first in slow_add_native slow_add_dll; do
  rm -f "$archive" "$other"
  $first &
  pid=$!
  wait_for "$work/store/~lzh*.tmp" || fail "$first: no temporary file seen"
  if [ "$first" = slow_add_native ]; then
    dll a -d1r1 "$(win "$other")" "$(win "$work/small")\\" '*.*' || fail "$first: $(cat "$work/out")"
  else
    native a -d1r1 "$other" "$work/small/" '*.*' || fail "$first: $(cat "$work/out")"
  fi
  kill -0 "$pid" 2>/dev/null || fail "$first: ended before the other writer's removal of leftovers"
  wait "$pid" || fail "$first: lost its temporary file to the other's removal: $(cat "$work/first")"
  archive_holds_big || fail "$first: the archive is not whole"
done
for first in native dll; do
  rm -f "$archive"
  # Started straight, not in a function, so that $! is the writer itself (Wine's loader keeps the
  # process id it was started with).
  if [ "$first" = native ]; then
    "$lzh" a -d1r1 -t1 "$archive" "$work/src/" '*.*' >"$work/first" 2>&1 &
  else
    "$wine_run" "$driver" a -d1r1 -t1 "$(win "$archive")" "$(win "$work/src")\\" '*.*' \
      >"$work/first" 2>&1 &
  fi
  pid=$!
  wait_for "$work/store/~lzh*.tmp" || fail "$first (killed): no temporary file seen"
  sleep 0.5
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  compgen -G "$work/store/~lzh*.tmp" >/dev/null || fail "$first (killed): left no leftover to test"
  # The next run (the DLL: under Wine it has the same process id as the killed one had) cleans up.
  dll a -d1r1 "$(win "$other")" "$(win "$work/small")\\" '*.*' || fail "cleanup: $(cat "$work/out")"
  if compgen -G "$work/store/~lzh*.tmp" >/dev/null; then
    fail "$first (killed): its leftover stayed: $(ls "$work/store")"
  fi
done

# Links where the DLL would remove or write: nothing they lead to is touched.
rm -rf "$work/store" "$work/dst" "$work/elsewhere"
mkdir -p "$work/store" "$work/dst" "$work/elsewhere" "$work/small/sub"
echo in-sub >"$work/small/sub/s.txt"
echo victim >"$work/victim.txt"
ln -s "$work/victim.txt" "$work/store/~lzh4242-1.tmp"
dll a -d1r1 "$(win "$archive")" "$(win "$work/small")\\" '*.*' || fail "links: $(cat "$work/out")"
[ -L "$work/store/~lzh4242-1.tmp" ] || fail "a link at a leftover's name was removed"
# The lock's name: the one a held lock shows while a slow writer runs.
rm -f "$archive"
slow_add_native &
pid=$!
wait_for "$work/store/~lzhlock-*"
lock=$(compgen -G "$work/store/~lzhlock-*" | head -1)
wait "$pid"
ln -s "$work/victim.txt" "$lock"
dll a -d1r1 "$(win "$archive")" "$(win "$work/small")\\" '*.*' &&
  fail "a link at the lock name was not refused"
said "を取り除いてからやり直してください" || fail "the lock link not named: $(cat "$work/out")"
rm -f "$lock"
mv "$archive" "$work/real.lzh"
ln -s "$work/real.lzh" "$archive"
dll a -d1r1 "$(win "$archive")" "$(win "$work/small")\\" '*.*' &&
  fail "an archive path that is a link was not refused"
said "書庫の名前がリンクです" || fail "archive link: $(cat "$work/out")"
[ -L "$archive" ] || fail "the archive's link was replaced"
rm -f "$archive"
dll a -d1r1 "$(win "$archive")" "$(win "$work/small")\\" '*.*' || fail "links: $(cat "$work/out")"
ln -s "$work/elsewhere" "$work/dst/sub"
dll x -c1 "$(win "$archive")" "$(win "$work/dst")\\" '*.*' && fail "x through a folder link"
said "a link in the target path" "解凍先までの途中のフォルダがリンクで" || fail "folder link: $(cat "$work/out")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "x wrote through a folder link"
[ "$(cat "$work/victim.txt")" = victim ] || fail "the victim changed"

# Japanese names both ways: written by lzh and by the DLL, each read by the other, lhasa, 7-Zip and
# bsdtar. lhasa and 7-Zip give the stored Shift_JIS bytes as they are (as for any Windows archive)
# and know no UTF-16 names; bsdtar follows the code page the header names.
rm -rf "$work/jp"
mkdir -p "$work/jp/src/日本語フォルダ"
names=("日本語フォルダ/半角ｶﾀｶﾅ.txt" "表示.txt" "한글.txt" "café.txt")
for name in "${names[@]}"; do echo "$name" >"$work/jp/src/$name"; done
expected=$(cd "$work/jp/src" && find . -type f | LC_ALL=C sort)
sjis_names=()  # the names that have a Shift_JIS form, in it
for name in "${names[@]}"; do
  sjis=$(printf '%s' "./$name" | iconv -f UTF-8 -t CP932 2>/dev/null) && sjis_names+=("$sjis")
done
extract() {  # extract READER ARCHIVE FOLDER
  local reader=$1 from=$2 to=$3
  mkdir -p "$to"
  case $reader in
    lzh) "$lzh" x -c1 "$from" "$to/" '*.*' >/dev/null 2>&1 ;;
    dll) "$wine_run" "$driver" x -c1 "$(win "$from")" "$(win "$to")\\" '*.*' >/dev/null 2>&1 ;;
    lhasa) (cd "$to" && lhasa xq "$from" >/dev/null 2>&1) ;;
    7z) (cd "$to" && 7z x -y "$from" >/dev/null 2>&1) ;;
    bsdtar) (cd "$to" && bsdtar xf "$from" 2>/dev/null) ;;
  esac
}
for writer in lzh dll; do
  jp=$work/jp/$writer.lzh
  if [ "$writer" = lzh ]; then
    "$lzh" a -d1r1 "$jp" "$work/jp/src/" '*.*' >"$work/out" 2>&1
  else
    dll a -d1r1 "$(win "$jp")" "$(win "$work/jp/src")\\" '*.*'
  fi || fail "$writer could not write the Japanese names: $(cat "$work/out")"
  for reader in lzh dll lhasa 7z bsdtar; do
    [ "$reader" = lzh ] || [ "$reader" = dll ] || command -v "$reader" >/dev/null || continue
    to=$work/jp/$writer-$reader
    extract "$reader" "$jp" "$to"
    got=$(cd "$to" && find . -type f | LC_ALL=C sort)
    case $reader in
      lhasa | 7z)
        # Only the names with a Shift_JIS form: the others come as their '_' stand-ins. 7-Zip
        # also cuts a name at a trail byte 0x5C ("表" is 95 5C), in any Windows archive.
        for name in "${sjis_names[@]}"; do
          [ "$reader" = 7z ] && [[ $name == *$'\x5C'* ]] && continue
          grep -qxF -- "$name" <<<"$got" ||
            fail "$writer -> $reader: $(iconv -f CP932 <<<"$name") missing; got: $got"
        done
        ;;
      *) [ "$got" = "$expected" ] || fail "$writer -> $reader: got $got, expected $expected" ;;
    esac
  done
done

KELVANE_WINEPREFIX=$prefix2 WINEPREFIX=$prefix2 wineserver -k 2>/dev/null
[ "$failures" = 0 ] && echo "all passed" && rm -rf "$work"
[ "$failures" = 0 ]
