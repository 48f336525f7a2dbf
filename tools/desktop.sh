# Sourced by run.sh and screenshot.sh, never run: Kelvane in a Wine virtual desktop, worked from
# outside by kelvane_driver.exe, and pictures of the display. The caller sets
#   top            the repository's top folder
#   wine_desktop   explorer's desktop option, "/desktop=NAME,WIDTHxHEIGHT"
#   driver         the path of kelvane_driver.exe
# and DISPLAY.

# The Unix root is drive Z: in every Wine prefix.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# Runs a program inside the virtual desktop, where it sees the windows of the programs there.
in_desktop() { "$top/tools/wine-run.sh" explorer "$wine_desktop" "$@"; }

# One driver command in the desktop; prints its answer. What the desktop's explorer returns is not
# the driver's status: the answer tells ("failed: ..." when the command failed). The driver runs in
# the background, its id in drive_pid, so that a signal to the script is handled at once, and the
# caller's clean-up can stop it.
drive_pid=
drive() {
  local answer_file answer
  answer_file=$(mktemp)
  # Through a pipe: an answer written to a file directly is lost on its way out of the desktop.
  in_desktop "$(windows_path "$driver")" "$@" | tr -d '\r' >"$answer_file" &
  drive_pid=$!
  wait "$drive_pid" || true
  drive_pid=
  answer=$(cat "$answer_file")
  rm -f "$answer_file"
  case $answer in failed:*)
    echo "${0##*/}: $* $answer" >&2
    return 1
    ;;
  esac
  printf '%s\n' "$answer"
}

# take_picture OUT [GEOMETRY]: saves the display's root window (or its part WxH+X+Y) to OUT. Fails
# when the picture holds no more than a handful of colours: a blank screen, with nothing drawn yet.
take_picture() {
  local out=$1 geometry=${2:-} colours
  if [ -n "$geometry" ]; then
    import -window root -crop "$geometry" +repage "$out" || return 1
  else
    import -window root "$out" || return 1
  fi
  colours=$(identify -format %k "$out") || return 1
  if [ "$colours" -le 8 ]; then
    echo "${0##*/}: $out is blank ($colours colours)" >&2
    return 1
  fi
}

# program_pids WINDOWS_PATH: the process ids of the Windows program that was started by this path
# (its Unix processes show it as their command).
program_pids() {
  local want=$1 proc command
  for proc in /proc/[0-9]*; do
    command=$(tr '\0' ' ' 2>/dev/null <"$proc/cmdline") || continue
    case $command in "$want" | "$want "*) echo "${proc#/proc/}" ;; esac
  done
}

# wait_for_program WINDOWS_PATH SECONDS: waits until the program runs; fails when it does not
# within SECONDS. Two programs started into one new virtual desktop at once can lose one of them:
# the driver goes in only after the program.
wait_for_program() {
  local i
  for ((i = 0; i < $2 * 2; ++i)); do
    [ -n "$(program_pids "$1")" ] && return 0
    sleep 0.5
  done
  return 1
}

# stop_program WINDOWS_PATH: ends the program's processes, by their ids.
stop_program() {
  local pid
  for pid in $(program_pids "$1"); do
    kill "$pid" 2>/dev/null || true
  done
}
