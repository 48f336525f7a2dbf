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

# The prefix is made once and later runs reuse it; the lock keeps parallel tests from racing.
# Every prefix made here then gets two settings that a Japanese Windows has and Wine lacks:
# - "ＭＳ Ｐゴシック", the settings dialog's font, is missing, and Wine's default stand-in is
#   fixed-pitch, which cuts the dialog's labels; the proportional IPA P Gothic
#   (fonts-ipafont-gothic) stands in for it, as the real font is proportional too.
# - ".html" opens with Wine's browser bridge (the help page behind the button "？"); a prefix
#   made without mshtml has no such association.
# A prefix made before these settings gets them on its next use (.kelvane-settings marks it done).
# Their texts reach Wine through the locale's encoding, so they are given in UTF-8 whatever
# locale the run uses.
wine_settings() {
  LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
    /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f >/dev/null 2>&1 &&
    wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
}
if [ ! -f "$WINEPREFIX/.kelvane-settings" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.kelvane-ready" ]; then
    wine wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.kelvane-ready"
  fi
  if [ ! -f "$WINEPREFIX/.kelvane-settings" ] && wine_settings; then
    touch "$WINEPREFIX/.kelvane-settings"
  fi
  flock -u 9
  exec 9>&-
fi
exec wine "$@"
