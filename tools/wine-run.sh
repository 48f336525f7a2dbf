#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix (inside the build tree, never the
# user's ~/.wine), with a Japanese locale unless KELVANE_WINE_LANG says otherwise.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${KELVANE_WINEPREFIX:-$top/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
lang=${KELVANE_WINE_LANG:-ja_JP.UTF-8}
export LANG=$lang LC_ALL=$lang

# The prefix is created once; later runs reuse it. The lock keeps parallel tests from racing.
if [ ! -f "$WINEPREFIX/.kelvane-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.kelvane-ready" ]; then
    wine wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.kelvane-ready"
  fi
  flock -u 9
fi
exec wine "$@"
