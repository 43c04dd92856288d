#!/usr/bin/env bash
# The Windows window under wine on a bare X server and again under a window
# manager (openbox), then the installer and zip:
#   tests/windows/run.sh BUILD-DIR
# BUILD-DIR is the cross-built tree (./windows.sh: build-windows) with its
# programs, the probe and the packages (cpack). One wine prefix and one X
# server for the whole run, both gone afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run.sh BUILD-DIR}" && pwd)

if [[ -z ${KORVANE_WIN32_X:-} ]]; then
  # -noreset: the keyboard map set below must outlast its client.
  KORVANE_WIN32_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

# A French keyboard, as the user has one: "é" on a key of its own. Wine reads
# the keyboard map once, at its start; xdotool would otherwise lend a spare
# key to "é" on the fly, which wine never hears of.
setxkbmap fr

source "$root/scripts/wine.sh"
wm=
finish() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null
  korvane_wine_stop
}
trap finish EXIT
korvane_wine_start
# Wine looks for fonts in the prefix only: "MS Sans Serif" and the others
# the programs ask for come from Debian's fonts-wine.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# A new wine session, the programs then reading the settings: the console
# steps above leave one the windows do not start well in.
new_session() {
  "$KORVANE_WINESERVER" -k || true
  "$KORVANE_WINESERVER" -w || true
  "$KORVANE_WINESERVER" -p
}
# With no window manager, wine manages its windows itself; otherwise the
# first click is swallowed and keys never reach the message boxes.
"$KORVANE_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
new_session
export KORVANE_WINE KORVANE_WINESERVER

# The file manager's side of a drop, built for this machine.
cc -std=c11 -O2 -o "$KORVANE_WINE_DIR/xdnd_drop" "$here/xdnd_drop.c" -lX11

# A netlist the conversion's checks find clean, and the project's example,
# which they warn about.
clean=$root/tests/data/clean
example=$root/examples/demo
window_test() {
  bash "$here/window_test.sh" "$build/bin/korvane.exe" "$build/tests/windows/korvane-probe.exe" \
    "$KORVANE_WINE_DIR/xdnd_drop" "$clean.sdf" "$clean.asc" "$example.sdf"
}
KORVANE_WIN32_DESKTOP=bare window_test

# The same under a window manager, as on a Linux desktop: openbox frames
# the windows and gives the focus; wine leaves both to it.
openbox >"$KORVANE_WINE_DIR/openbox.log" 2>&1 &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  ((tries++ < 100)) || { echo "run: openbox did not start" >&2; exit 1; }
  sleep 0.1
done
"$KORVANE_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null
new_session
KORVANE_WIN32_DESKTOP=openbox window_test
kill "$wm"
wait "$wm" 2>/dev/null || true
wm=
bash "$here/package_test.sh" "$build" "$example.sdf" "$example.asc"
