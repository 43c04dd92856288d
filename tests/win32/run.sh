#!/usr/bin/env bash
# The Windows window, installer and zip under wine and a bare X server:
#   tests/win32/run.sh BUILD-DIR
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
trap korvane_wine_stop EXIT
korvane_wine_start
# Wine looks for fonts in the prefix only: "MS Sans Serif" and the others
# the programs ask for come from Debian's fonts-wine.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# With no window manager, wine manages its windows itself; otherwise the
# first click is swallowed and keys never reach the message boxes.
"$KORVANE_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
# The console steps above leave a session the windows do not start well in.
"$KORVANE_WINESERVER" -k || true
"$KORVANE_WINESERVER" -w || true
"$KORVANE_WINESERVER" -p
export KORVANE_WINE KORVANE_WINESERVER

# The file manager's side of a drop, built for this machine.
cc -std=c11 -O2 -o "$KORVANE_WINE_DIR/xdnd_drop" "$here/xdnd_drop.c" -lX11

# A netlist the conversion's checks find clean, and the project's example,
# which they warn about.
clean=$root/tests/data/clean
example=$root/examples/demo
bash "$here/window_test.sh" "$build/bin/korvane.exe" "$build/tests/win32/korvane-probe.exe" \
  "$KORVANE_WINE_DIR/xdnd_drop" "$clean.sdf" "$clean.asc" "$example.sdf"
bash "$here/package_test.sh" "$build" "$example.sdf" "$example.asc"
