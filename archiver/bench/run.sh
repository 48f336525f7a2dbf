#!/usr/bin/env bash
# Measures the LZH archiver against its peers on the benchmark tree, in one run, and prints the
# figures as Markdown tables. Nothing here asserts: it reports.
#   archiver/bench/run.sh            the whole table (about six minutes on 15 cores)
#   BENCH_LARGE=1 archiver/bench/run.sh   also a 2 GiB file, for peak memory
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
bash tools/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j"$(nproc)" --target lzh fs_floor >/dev/null
lzh=$top/build/bench/lzh

tree=$top/build/bench/tree
shared=$top/../shared
if [ ! -d "$tree" ]; then
  bash "$shared/bench/make-corpus.sh" "$tree" >/dev/null 2>&1
fi
work=$top/build/bench/work
rm -rf "$work"
mkdir -p "$work"

files=$(find "$tree" -type f | wc -l)
input=$(find "$tree" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
cores=$(nproc)

# once CMD...: runs a command once; sets w (wall s), r (peak resident KiB) and c (CPU s, user +
# system, of the whole process and its children).
once() {
  local u s
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >"$work/out" 2>&1 || {
    echo "bench: failed: $*" >&2
    tail -5 "$work/out" >&2
    exit 1
  }
  read -r w r u s <"$work/time"
  c=$(awk -v u="$u" -v s="$s" 'BEGIN {printf "%.2f", u + s}')
}
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a < b)}'; }

# run CMD...: the best wall time of three runs of a command, and the peak resident memory and CPU
# time of that run. Every tool gets the same treatment, and the tree sits in the page cache for
# all of them.
wall=0
rss=0
cpu=0
run() {
  local best= best_rss= best_cpu=
  for _ in 1 2 3; do
    once "$@"
    if [ -z "$best" ] || below "$w" "$best"; then
      best=$w
      best_rss=$r
      best_cpu=$c
    fi
  done
  wall=$best
  rss=$best_rss
  cpu=$best_cpu
}

# run_pair 'CMD A' 'CMD B': three rounds of A then B, so that both meet the same load on a shared
# machine; sets cpu_a and cpu_b to the least CPU time of each.
run_pair() {
  cpu_a=
  cpu_b=
  for _ in 1 2 3; do
    once sh -c "$1"
    if [ -z "$cpu_a" ] || below "$c" "$cpu_a"; then cpu_a=$c; fi
    once sh -c "$2"
    if [ -z "$cpu_b" ] || below "$c" "$cpu_b"; then cpu_b=$c; fi
  done
}
tar -C "$tree" -cf - . >/dev/null
percent() { awk -v a="$1" -v b="$input" 'BEGIN {printf "%.1f %%", 100 * a / b}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%.0f MiB", k / 1024}'; }
size_of() { stat -c %s "$1"; }

echo "Benchmark tree: $files files, $input bytes; $cores cores; $(date -u +%Y-%m-%d)"
echo
echo "| Compress | Size | Of input | Wall | Peak memory |"
echo "|---|---:|---:|---:|---:|"
for m in 5 6 7; do
  run sh -c "rm -f '$work/ours$m.lzh' && exec '$lzh' a -o$m -d1r1 '$work/ours$m.lzh' '$tree/' '*.*'"
  echo "| lzh a -o$m (ours, $cores threads) | $(size_of "$work/ours$m.lzh") | $(percent "$(size_of "$work/ours$m.lzh")") | ${wall} s | $(mib "$rss") |"
done
run sh -c "rm -f '$work/ours.lzh' && exec '$lzh' a -d1r1 '$work/ours.lzh' '$tree/' '*.*'"
echo "| lzh a, default method (ours) | $(size_of "$work/ours.lzh") | $(percent "$(size_of "$work/ours.lzh")") | ${wall} s | $(mib "$rss") |"
for m in 5 7; do
  run sh -c "cd '$tree' && exec jlha c2o$m '$work/jlha$m.lzh' ."
  echo "| jlha c2o$m | $(size_of "$work/jlha$m.lzh") | $(percent "$(size_of "$work/jlha$m.lzh")") | ${wall} s | $(mib "$rss") |"
done
run sh -c "tar -C '$tree' -cf - . | gzip -6 > '$work/tree.tar.gz'"
echo "| tar \| gzip -6 | $(size_of "$work/tree.tar.gz") | $(percent "$(size_of "$work/tree.tar.gz")") | ${wall} s | - |"

echo
echo "| Extract or test (the default-method archive) | Wall | Peak memory |"
echo "|---|---:|---:|"
mkdir -p "$work/x-ours" "$work/x-lha" "$work/x-7z"
run "$lzh" x -c1 "$work/ours.lzh" "$work/x-ours/" '*.*'
echo "| lzh x (ours) | ${wall} s | $(mib "$rss") |"
run sh -c "cd '$work/x-lha' && exec lhasa xqf '$work/ours.lzh'"
echo "| lhasa x | ${wall} s | $(mib "$rss") |"
run 7z x -y -o"$work/x-7z" "$work/ours.lzh"
echo "| 7z x | ${wall} s | $(mib "$rss") |"
run "$lzh" t "$work/ours.lzh"
echo "| lzh t (ours) | ${wall} s | $(mib "$rss") |"
run lhasa tq "$work/ours.lzh"
echo "| lhasa t | ${wall} s | $(mib "$rss") |"
run 7z t "$work/ours.lzh"
echo "| 7z t | ${wall} s | $(mib "$rss") |"
diff -r "$tree" "$work/x-ours" >/dev/null && echo && echo "Our extraction is identical to the tree."
rm -rf "$work/x-ours" "$work/x-lha" "$work/x-7z"

echo
echo "| Threads (default method) | Wall | Speed-up | CPU | Peak memory | Archive vs. all threads |"
echo "|---|---:|---:|---:|---:|---|"
base=
for t in 1 2 4 "$cores"; do
  run sh -c "rm -f '$work/t.lzh' && exec '$lzh' a -t$t -d1r1 '$work/t.lzh' '$tree/' '*.*'"
  [ -n "$base" ] || base=$wall
  cmp -s "$work/t.lzh" "$work/ours.lzh" && same="identical" || same="DIFFERS"
  echo "| $t | ${wall} s | $(awk -v a="$base" -v b="$wall" 'BEGIN {printf "%.1f x", a / b}') | ${cpu} s | $(mib "$rss") | $same |"
done

# One core: the codec's speed per core against jlha's, in CPU seconds of the whole process (user
# and system), which a machine shared with other work disturbs less than wall time does.
echo
echo "| One thread, CPU time | Ours | Size | jlha | Size | Ours / jlha |"
echo "|---|---:|---:|---:|---:|---:|"
for m in 5 7; do
  run_pair "rm -f '$work/one$m.lzh' && exec '$lzh' a -t1 -o$m -d1r1 '$work/one$m.lzh' '$tree/' '*.*'" \
    "cd '$tree' && rm -f '$work/jone$m.lzh' && exec jlha c2o$m '$work/jone$m.lzh' ."
  echo "| -lh$m- (lzh a -t1 -o$m, jlha c2o$m) | ${cpu_a} s | $(size_of "$work/one$m.lzh") |" \
    "${cpu_b} s | $(size_of "$work/jone$m.lzh") | $(awk -v a="$cpu_a" -v b="$cpu_b" 'BEGIN {printf "%.2f", a / b}') |"
  cmp -s "$work/one$m.lzh" "$work/ours$m.lzh" || echo "(the one-thread -lh$m- archive DIFFERS from the all-thread one)"
done
# The DLL under Wine gets its one-thread table here, measured the same way.

echo
echo "| Update (archive of the whole tree) | Wall |"
echo "|---|---:|"
cp "$work/ours.lzh" "$work/u.lzh"
run sh -c "rm -f '$work/full.lzh' && exec '$lzh' a -d1r1 '$work/full.lzh' '$tree/' '*.*'"
full=$wall
echo "| a, whole tree | ${full} s |"
run "$lzh" u -d1r1 "$work/u.lzh" "$tree/" '*.*'
echo "| u, nothing changed | ${wall} s ($(awk -v a="$wall" -v b="$full" 'BEGIN {printf "%.3f", a / b}') of a) |"
touched=$(find "$tree" -type f -size +100k -size -400k | sort | head -n 1)
# Each run touches the file a minute further on, so that every run finds it newer than its copy.
echo 0 >"$work/touches"
run sh -c "n=\$((\$(cat '$work/touches') + 1)); echo \$n >'$work/touches';
  touch -d @\$((\$(date +%s) + 60 * \$n)) '$touched' && exec '$lzh' u -d1r1 '$work/u.lzh' '$tree/' '*.*'"
echo "| u after touching one file of $(size_of "$touched") bytes | ${wall} s |"
mkdir -p "$work/one"
cp -p "$touched" "$work/one/"
run sh -c "rm -f '$work/one.lzh' && exec '$lzh' a -d1r1 '$work/one.lzh' '$work/one/' '*.*'"
echo "| a of that one file alone | ${wall} s |"

if [ "${BENCH_LARGE:-0}" = 1 ]; then
  echo
  echo "| One 2 GiB file (default method) | Wall | Peak memory |"
  echo "|---|---:|---:|"
  mkdir -p "$work/large"
  # Compressible and not trivially so: the tree's headers repeated to 2 GiB.
  tar -C "$tree" -cf - cxx-headers linux-headers >"$work/piece.tar"
  while [ "$(size_of "$work/large/big.bin" 2>/dev/null || echo 0)" -lt 2147483648 ]; do
    cat "$work/piece.tar" >>"$work/large/big.bin"
  done
  run "$lzh" a -d1r1 "$work/large.lzh" "$work/large/" '*.*'
  echo "| lzh a | ${wall} s | $(mib "$rss") |"
  mkdir -p "$work/large-x"
  run "$lzh" x -c1 "$work/large.lzh" "$work/large-x/" '*.*'
  echo "| lzh x | ${wall} s | $(mib "$rss") |"
  rm -rf "$work/large" "$work/large-x" "$work/large.lzh"
fi

# ---- The DLL under Wine ----------------------------------------------------------------------
# UNLHA32.dll, called through ordinal 1 by a small driver (archiver/bench/dll_driver_win.cpp) as
# the program calls it, against the native lzh on the same tree, in the same run. Wine folds
# letter case, so both work on a copy of the tree without the second of each pair of names that
# differ only in case. The DLL's figures are the time of its call, measured inside the driver
# (Wine's start is left out), and the CPU time of that process (the Wine server's is not in it).
wine_table() {
  if ! command -v wine >/dev/null 2>&1; then
    echo
    echo "(No Wine table: wine is not installed.)"
    return 0
  fi
  local win=$top/build/windows
  if [ ! -f "$win/CMakeCache.txt" ]; then
    cmake -S . -B "$win" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$win" -j"$(nproc)" --target unlha32 dll_driver fs_floor program_bench kelvane \
    >/dev/null
  local wtree=$top/build/bench/wine-tree
  if [ ! -d "$wtree" ]; then
    cp -a "$tree" "$wtree.part"
    (cd "$wtree.part" && find . -mindepth 1 | LC_ALL=C sort |
      awk '{k = tolower($0); if (k in seen) print; else seen[k] = 1}' |
      while IFS= read -r p; do rm -rf -- "$p"; done)
    mv "$wtree.part" "$wtree"
  fi
  local wfiles wdir=$work/wine
  wfiles=$(find "$wtree" -type f | wc -l)
  mkdir -p "$wdir/x-lzh" "$wdir/x-dll"
  winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
  local dll=("$top/tools/wine-run.sh" "$win/dll_driver.exe")
  local A Wt X
  A=$(winpath "$wdir/dll.lzh")
  Wt=$(winpath "$wtree")
  X=$(winpath "$wdir/x-dll")
  export KELVANE_WINEPREFIX=${KELVANE_WINEPREFIX:-$top/build/wineprefix}
  # The first call creates the prefix and starts Wine's services; none of that is measured.
  "${dll[@]}" l "$A" >/dev/null 2>&1 </dev/null || true
  WINEPREFIX=$KELVANE_WINEPREFIX wineserver -p60 >/dev/null 2>&1 || true

  # run_dll WORDS...: the best call time of three, and that call's CPU time, from the driver.
  dll_wall=0
  dll_cpu=0
  run_dll() {
    local best= best_cpu= line w c
    for _ in 1 2 3; do
      if [ "$1" = a ]; then rm -f "$wdir/dll.lzh"; fi
      "${dll[@]}" "$@" >"$work/out" 2>&1 </dev/null || {
        echo "bench: failed under Wine: $*" >&2
        tail -5 "$work/out" >&2
        exit 1
      }
      line=$(grep '^dll_driver: result' "$work/out")
      w=$(echo "$line" | awk '{print $4}')
      c=$(echo "$line" | awk '{print $7 + $10}')
      if [ -z "$best" ] || awk -v a="$w" -v b="$best" 'BEGIN {exit !(a < b)}'; then
        best=$w
        best_cpu=$c
      fi
    done
    dll_wall=$best
    dll_cpu=$best_cpu
  }
  # run_cpu CMD...: as run, with the user and system time of the best run.
  cpu=0
  run_cpu() {
    local best= best_cpu= w u s
    for _ in 1 2 3; do
      /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >"$work/out" 2>&1 || {
        echo "bench: failed: $*" >&2
        tail -5 "$work/out" >&2
        exit 1
      }
      read -r w u s <"$work/time"
      if [ -z "$best" ] || awk -v a="$w" -v b="$best" 'BEGIN {exit !(a < b)}'; then
        best=$w
        best_cpu=$(awk -v a="$u" -v b="$s" 'BEGIN {printf "%.2f", a + b}')
      fi
    done
    wall=$best
    cpu=$best_cpu
  }
  row() {
    echo "| $1 | ${wall} s | ${cpu} s | ${dll_wall} s | ${dll_cpu} s |" \
      "$(awk -v a="$dll_wall" -v b="$wall" 'BEGIN {printf "%.2f", a / b}') |"
  }

  echo
  echo "Under Wine ($(wine --version 2>/dev/null)): the tree without names that differ only in" \
    "letter case, $wfiles files"
  echo
  echo "| Command (default method, all cores) | lzh wall | lzh CPU | DLL wall | DLL CPU | DLL / lzh |"
  echo "|---|---:|---:|---:|---:|---:|"
  run_cpu sh -c "rm -f '$wdir/lzh.lzh' && exec '$lzh' a -d1r1 '$wdir/lzh.lzh' '$wtree/' '*.*'"
  run_dll a -d1r1 "$A" "$Wt\\" '*.*'
  row "a, whole tree"
  run_cpu "$lzh" u -d1r1 "$wdir/lzh.lzh" "$wtree/" '*.*'
  run_dll u -d1r1 "$A" "$Wt\\" '*.*'
  row "u, nothing changed"
  run_cpu "$lzh" x -c1 "$wdir/lzh.lzh" "$wdir/x-lzh/" '*.*'
  run_dll x -c1 "$A" "$X\\" '*.*'
  row "x"
  diff -r "$wtree" "$wdir/x-dll" >/dev/null && echo && echo "The DLL's extraction is identical to the tree."
  rm -rf "$wdir/x-lzh" "$wdir/x-dll"

  # The file system's share of "a" alone: the same listing and the same open, read and close of
  # every file, with nothing compressed (archiver/bench/fs_floor.cpp), natively and under Wine.
  # floor CMD...: the best listing time and the best reading time of three runs.
  floor_list=0
  floor_read=0
  floor() {
    local best_list= best_read= l r
    for _ in 1 2 3; do
      "$@" >"$work/out" 2>&1 </dev/null || {
        echo "bench: failed: $*" >&2
        tail -5 "$work/out" >&2
        exit 1
      }
      l=$(sed -n 's/.*listed in \([0-9.]*\) s.*/\1/p' "$work/out")
      r=$(sed -n 's/.*read in \([0-9.]*\) s.*/\1/p' "$work/out")
      if [ -z "$best_list" ] || below "$l" "$best_list"; then best_list=$l; fi
      if [ -z "$best_read" ] || below "$r" "$best_read"; then best_read=$r; fi
    done
    floor_list=$best_list
    floor_read=$best_read
  }
  local folders
  folders=$(find "$wtree" -type d | wc -l)
  floor "$top/build/bench/fs_floor" "$wtree"
  local native_list=$floor_list native_read=$floor_read
  floor "$top/tools/wine-run.sh" "$win/fs_floor.exe" "$Wt"
  echo
  echo "The same tree's file system calls alone, nothing compressed (fs_floor, best of three):"
  echo
  echo "| File system calls of \"a\" | native | under Wine |"
  echo "|---|---:|---:|"
  local readers=$(((cores + 1) / 2 < 4 ? (cores + 1) / 2 : 4))
  echo "| list the $folders folders, depth by depth, on one thread | ${native_list} s | ${floor_list} s |"
  echo "| open, read whole and close the $wfiles files, on $readers threads | ${native_read} s | ${floor_read} s |"
}
wine_table

# ---- The program under Wine ------------------------------------------------------------------
# kelvane.exe itself, started by archiver/bench/program_bench_win.cpp on the same copy of the
# tree: its own scheduled backups ("a", then "u" with nothing changed), timed from the caption
# that announces a backup to the job record that ends it, and its private memory after start,
# after one backup and after five. Beside it, in the same run: the DLL called with an owner window
# by the driver (the call alone, as the program makes it), lzh, the locked-file scan alone, and
# the restore's "x" against fs_floor writing the same files by the safe sequence. Everything runs
# inside a Wine virtual desktop (on a private Xvfb when there is no display): on a bare X server
# without a window manager Wine adds about 2 s to every call that shows the progress window.
program_table() {
  command -v wine >/dev/null 2>&1 || return 0
  local win=$top/build/windows wtree=$top/build/bench/wine-tree pdir=$work/program
  local xvfb_pid=
  if [ -z "${DISPLAY:-}" ]; then
    source "$top/tools/xvfb.sh"
    if ! start_xvfb 160 199; then
      echo
      echo "(No program table: no free display number for Xvfb.)"
      return 0
    fi
  fi
  winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
  desktop() { "$top/tools/wine-run.sh" explorer /desktop=Bench,1024x768 "$@"; }
  rm -rf "$pdir"
  mkdir -p "$pdir/run" "$pdir/store" "$pdir/x-dll" "$pdir/x-lzh"
  local A Wt X F
  A=$(winpath "$pdir/dll.lzh")
  Wt=$(winpath "$wtree")
  X=$(winpath "$pdir/x-dll")
  F=$(winpath "$pdir/x-floor")

  # The program's five backups, one run (about three minutes: it waits for its start minutes).
  desktop "$win/program_bench.exe" run "$(winpath "$win/kelvane.exe")" "$(winpath "$pdir/run")" \
    "$Wt" "$(winpath "$pdir/store")" >"$work/program.out" 2>&1 </dev/null || {
    echo "bench: the program's backups failed" >&2
    tail -5 "$work/program.out" >&2
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid"
    return 1
  }
  # Wine's C runtime ends the program's lines with CR LF.
  times() { tr -d '\r' <"$work/program.out" | sed -n "s/^program_bench: $1 \([0-9.]*\) s$/\1/p" | sort -g; }
  least() { times "$1" | head -n 1; }
  most() { times "$1" | tail -n 1; }
  memory() { tr -d '\r' <"$work/program.out" | sed -n "s/^program_bench: $1 \([0-9]*\) KiB/\1/p"; }
  local prog_a prog_a_most prog_u prog_u_most call_a call_a_most call_u call_u_most
  local before_u before_u_most
  prog_a=$(least a)
  prog_a_most=$(most a)
  prog_u=$(least u)
  prog_u_most=$(most u)
  call_a=$(least "a call")
  call_a_most=$(most "a call")
  call_u=$(least "u call")
  call_u_most=$(most "u call")
  before_u=$(least "u before the call")
  before_u_most=$(most "u before the call")

  # dll_call WORDS...: the best and the worst call time of three, with an owner window.
  best= worst=
  dll_call() {
    local line w
    best= worst=
    for _ in 1 2 3; do
      desktop "$win/dll_driver.exe" -w "$@" >"$work/out" 2>&1 </dev/null || {
        echo "bench: failed under Wine: $*" >&2
        tail -5 "$work/out" >&2
        exit 1
      }
      w=$(grep '^dll_driver: result' "$work/out" | awk '{print $4}')
      if [ -z "$best" ] || below "$w" "$best"; then best=$w; fi
      if [ -z "$worst" ] || below "$worst" "$w"; then worst=$w; fi
    done
  }
  desktop "$win/dll_driver.exe" -w a -d1r1 "$A" "$Wt\\" '*.*' >/dev/null 2>&1 </dev/null
  dll_call a -d1r1 "$A" "$Wt\\" '*.*'
  local dll_a=$best dll_a_most=$worst
  dll_call u -d1r1 "$A" "$Wt\\" '*.*'
  local dll_u=$best dll_u_most=$worst
  run sh -c "rm -f '$pdir/lzh.lzh' && exec '$lzh' a -d1r1 '$pdir/lzh.lzh' '$wtree/' '*.*'"
  local lzh_a=$wall
  run "$lzh" u -d1r1 "$pdir/lzh.lzh" "$wtree/" '*.*'
  local lzh_u=$wall
  "$top/tools/wine-run.sh" "$win/program_bench.exe" scan "$Wt" >"$work/out" 2>&1 </dev/null
  local scan scan_stream
  scan=$(sed -n 's/.*scan \([0-9.]*\) s.*/\1/p' "$work/out")
  scan_stream=$(sed -n 's/.*as a stream \([0-9.]*\) s.*/\1/p' "$work/out")

  # The restore: the DLL's x into an empty folder against the floor (each file moved through its
  # handle, as the DLL does) and against the floor that moves each file by name after its close,
  # three rounds in turns.
  local x_best= x_most= f_best= f_most= n_best= n_most= w
  for _ in 1 2 3; do
    rm -rf "$pdir/x-dll" "$pdir/x-floor"
    mkdir -p "$pdir/x-dll"
    desktop "$win/dll_driver.exe" -w x -c1 "$A" "$X\\" '*.*' >"$work/out" 2>&1 </dev/null
    w=$(grep '^dll_driver: result' "$work/out" | awk '{print $4}')
    if [ -z "$x_best" ] || below "$w" "$x_best"; then x_best=$w; fi
    if [ -z "$x_most" ] || below "$x_most" "$w"; then x_most=$w; fi
    "$top/tools/wine-run.sh" "$win/fs_floor.exe" "$Wt" "$F" >"$work/out" 2>&1 </dev/null
    w=$(sed -n 's/.*written in \([0-9.]*\) s.*/\1/p' "$work/out")
    if [ -z "$f_best" ] || below "$w" "$f_best"; then f_best=$w; fi
    if [ -z "$f_most" ] || below "$f_most" "$w"; then f_most=$w; fi
    rm -rf "$pdir/x-floor"
    "$top/tools/wine-run.sh" "$win/fs_floor.exe" --by-name "$Wt" "$F" >"$work/out" 2>&1 </dev/null
    w=$(sed -n 's/.*written in \([0-9.]*\) s.*/\1/p' "$work/out")
    if [ -z "$n_best" ] || below "$w" "$n_best"; then n_best=$w; fi
    if [ -z "$n_most" ] || below "$n_most" "$w"; then n_most=$w; fi
  done
  local same="differs from the tree"
  diff -r "$wtree" "$pdir/x-dll" >/dev/null && same="identical to the tree"
  run "$lzh" x -c1 "$pdir/lzh.lzh" "$pdir/x-lzh/" '*.*'
  local lzh_x=$wall
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid"

  ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
  local start one five
  start=$(memory "private after start")
  one=$(memory "private after 1 backup")
  five=$(memory "private after 5 backups")
  echo
  echo "The program under Wine, in a virtual desktop: kelvane.exe's own scheduled backups of the same tree"
  echo
  echo "| Measured | kelvane.exe | the DLL alone (owner window) | lzh | kelvane.exe / DLL |"
  echo "|---|---:|---:|---:|---:|"
  echo "| whole scheduled backup, a (best-worst of 3) | ${prog_a}-${prog_a_most} s | ${dll_a}-${dll_a_most} s |" \
    "${lzh_a} s | $(ratio "$prog_a" "$dll_a") |"
  echo "| its call of the DLL (the archive's lock held) | ${call_a}-${call_a_most} s | ${dll_a}-${dll_a_most} s |" \
    "| $(ratio "$call_a" "$dll_a") |"
  echo "| u, nothing changed (best-worst of 2) | ${prog_u}-${prog_u_most} s | ${dll_u}-${dll_u_most} s |" \
    "${lzh_u} s | $(ratio "$prog_u" "$dll_u") |"
  echo "| its call of the DLL | ${call_u}-${call_u_most} s | ${dll_u}-${dll_u_most} s | |" \
    "$(ratio "$call_u" "$dll_u") |"
  echo "| before that call: the locked-file scan | ${before_u}-${before_u_most} s | | | |"
  echo "| the scan alone, best of 3 (each file as a C runtime stream, as before) | ${scan} s (${scan_stream} s) | | | |"
  echo
  echo "| Restore (x -c1 into an empty folder) | Wall (best-worst of 3) | DLL / floor |"
  echo "|---|---:|---:|"
  echo "| the DLL, owner window | ${x_best}-${x_most} s | $(ratio "$x_best" "$f_best") |"
  echo "| floor: temporary name, data, times and attributes and the move through the handle, close | ${f_best}-${f_most} s | |"
  echo "| the same with the close first and the move by name | ${n_best}-${n_most} s | $(ratio "$x_best" "$n_best") |"
  echo "| lzh x, natively | ${lzh_x} s | |"
  echo
  echo "The DLL's extraction is $same."
  echo
  echo "| kelvane.exe's private memory | KiB | of after start |"
  echo "|---|---:|---:|"
  echo "| after start | $start | 1.00 |"
  echo "| after one backup of the tree | $one | $(ratio "$one" "$start") |"
  echo "| after five | $five | $(ratio "$five" "$start") |"
  echo "| peak working set during them | $(memory "peak working set") | |"
}
program_table
