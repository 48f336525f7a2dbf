# Sourced by the scripts that need a display of their own, never run.
# start_xvfb FIRST LAST: starts a private Xvfb on the first free display number from FIRST to
# LAST, exports DISPLAY and sets xvfb_pid (the caller stops it). A number whose server does not
# stay up (another one took it meanwhile) is passed over. Fails when no number is free.
start_xvfb() {
  local n
  xvfb_pid=
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
    xvfb_pid=
  done
  return 1
}
