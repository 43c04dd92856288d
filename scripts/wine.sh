#!/usr/bin/env bash
# Wine for the Windows tests: a fresh 64-bit prefix in a temporary folder and
# one wineserver kept for the whole run, so that each test program starts in
# a fraction of a second instead of seconds; both are gone afterwards.
#
#   scripts/wine.sh COMMAND...    runs COMMAND inside such a session, e.g.
#                                 scripts/wine.sh ctest --test-dir build-windows
#   source scripts/wine.sh        defines korvane_wine_start / korvane_wine_stop
#
# The session's user locale is French (fr_FR.UTF-8, Windows locale 040C). Wine
# needs a UTF-8 locale to pass non-ASCII arguments and file names, and takes
# the user locale from the Linux one only when that locale exists: one that
# is missing is generated privately for the session (LOCPATH), as wine would
# otherwise fall back to en-US without a word.

KORVANE_WINE=/usr/lib/wine/wine64  # not /usr/bin/wine: no "wine32 is missing" noise
KORVANE_WINESERVER=/usr/lib/wine/wineserver
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

# The locales the machine lacks, generated for the session alone.
korvane_wine_locales() {
  local dir=$1
  korvane_generate_locales "$dir" || return 1
  [[ ! -d $dir ]] || export LOCPATH=$dir
}

korvane_wine_start() {
  KORVANE_WINE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/korvane-wine.XXXXXX")
  export WINEPREFIX=$KORVANE_WINE_DIR/prefix
  export WINEARCH=win64 WINEDEBUG=-all
  # No prompts to install mono or gecko, no menu entries in the home folder.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset LC_ALL LC_CTYPE LC_COLLATE LC_MESSAGES LANGUAGE
  # The wineserver creates the files, with its own mask: rw-r--r-- whoever
  # runs the tests.
  umask 022
  export LANG=fr_FR.UTF-8
  korvane_wine_locales "$KORVANE_WINE_DIR/locale" || return 1
  if ! "$KORVANE_WINE" wineboot --init >"$KORVANE_WINE_DIR/wineboot.log" 2>&1 ||
     ! "$KORVANE_WINESERVER" -w; then
    echo "wine.sh: wineboot failed:" >&2
    cat "$KORVANE_WINE_DIR/wineboot.log" >&2
    return 1
  fi
  "$KORVANE_WINESERVER" -p
  # The first program of a session also starts wine's own services; do it
  # here rather than inside the first test's time.
  "$KORVANE_WINE" cmd.exe /c exit >/dev/null 2>&1 || true
}

korvane_wine_stop() {
  [[ -n ${KORVANE_WINE_DIR:-} ]] || return 0
  "$KORVANE_WINESERVER" -k 2>/dev/null || true
  "$KORVANE_WINESERVER" -w 2>/dev/null || true
  rm -rf "$KORVANE_WINE_DIR"
  unset KORVANE_WINE_DIR
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  (($#)) || { echo "usage: $0 COMMAND..." >&2; exit 2; }
  trap korvane_wine_stop EXIT
  korvane_wine_start
  "$@"
fi
