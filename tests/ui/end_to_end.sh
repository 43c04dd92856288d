#!/bin/sh
# The real window program on an X server of its own, bare or under a window
# manager (openbox), started with a netlist as its argument: it must convert
# it by itself. Waits a bounded time for the result, compares its bytes, then
# ends the program it started, and that one only. With TABLE, the netlist's
# folder holds it as its footprint table (korvane-empreintes.csv), which the
# window must find.
#   end_to_end.sh KORVANE SOURCE.sdf EXPECTED.asc [bare|openbox] [TABLE]
set -u
korvane=$1
source=$2
expected=$3
desktop=${4:-bare}
table=${5:-}

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "end_to_end: xvfb-run is missing (Debian package xvfb)" >&2
  exit 1
fi

if [ "$desktop" = openbox ] && ! command -v openbox >/dev/null 2>&1; then
  echo "end_to_end: openbox is missing (Debian package openbox)" >&2
  exit 1
fi

work=$(mktemp -d) || exit 1
pidfile=$work/korvane.pid
runner=
finish() {
  status=$?
  # Ending the program lets xvfb-run stop its X server and return.
  if [ -s "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null; fi
  if [ -n "$runner" ]; then wait "$runner" 2>/dev/null; fi
  rm -rf "$work"
  exit $status
}
trap finish EXIT
trap 'exit 1' HUP INT TERM

# A folder name with a blank and an "&": the argument arrives as given.
mkdir "$work/mes cartes & co"
netlist="$work/mes cartes & co/carte.sdf"
result="$work/mes cartes & co/carte.asc"
cp "$source" "$netlist"
if [ -n "$table" ]; then cp "$table" "$work/mes cartes & co/korvane-empreintes.csv"; fi
# No user's footprint table from whoever runs the tests.
export XDG_CONFIG_HOME="$work/config"

# Under openbox, the program starts once the window manager manages the
# screen, as on a desktop; openbox ends with the X server.
QT_QPA_PLATFORM=xcb xvfb-run -a sh -c '
  echo $$ >"$1"
  if [ "$4" = openbox ]; then
    openbox >/dev/null 2>&1 &
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      tries=$((tries + 1))
      [ $tries -lt 100 ] || { echo "openbox did not start"; exit 1; }
      sleep 0.1
    done
  fi
  exec "$2" "$3"' sh "$pidfile" "$korvane" "$netlist" "$desktop" \
  >"$work/log" 2>&1 &
runner=$!

# Up to 20 s: the result is complete once it matches.
tries=0
while [ $tries -lt 200 ]; do
  if [ -e "$result" ] && cmp -s "$result" "$expected"; then
    if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
      echo "end_to_end: korvane converted but did not stay open" >&2
      exit 1
    fi
    echo "end_to_end ($desktop): converted as expected"
    exit 0
  fi
  if ! kill -0 "$runner" 2>/dev/null; then
    echo "end_to_end: korvane ended before converting; its output:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  sleep 0.1
  tries=$((tries + 1))
done

if [ -e "$result" ]; then
  echo "end_to_end: carte.asc differs from $expected:" >&2
  cmp "$result" "$expected" >&2
else
  echo "end_to_end: no carte.asc after 20 s; korvane's output:" >&2
  cat "$work/log" >&2
fi
exit 1
