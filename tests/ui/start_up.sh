#!/bin/sh
# The window program where there is no display: --help and --version answer
# and exit 0; anything else says in one line why no window opens and what
# converts without one, exit 1. Never Qt's abort.
#   start_up.sh KORVANE VERSION
set -u
korvane=$1
version=$2
failures=0
fail() {
  echo "start_up: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# run NAME ARGS...: korvane without any display, output kept in $work/NAME.*
run() {
  name=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$korvane" "$@" \
    >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.status"
}
expect() {  # NAME STATUS STDOUT-LINES ("-": any) STDERR-LINES
  got=$(cat "$work/$1.status")
  [ "$got" = "$2" ] || fail "$1: exit $got, expected $2"
  [ "$3" = - ] || [ "$(wc -l <"$work/$1.out")" -eq "$3" ] || fail "$1: stdout has not $3 lines"
  [ "$(wc -l <"$work/$1.err")" -eq "$4" ] || fail "$1: stderr has not $4 lines"
}

run help --help
expect help 0 - 0
grep -q '^Usage : korvane \[FICHIER.sdf\]$' "$work/help.out" || fail "--help: no usage line"
grep -q 'korvane-convert' "$work/help.out" || fail "--help: korvane-convert not named"
run help_short -h
cmp -s "$work/help.out" "$work/help_short.out" || fail "-h differs from --help"

run version --version
expect version 0 1 0
[ "$(cat "$work/version.out")" = "korvane $version" ] || fail "--version: $(cat "$work/version.out")"
run version_short -V
cmp -s "$work/version.out" "$work/version_short.out" || fail "-V differs from --version"

# A netlist as argument, or none at all: the same one line.
printf 'x\r\n' >"$work/carte.sdf"
for case in none file; do
  if [ $case = none ]; then run $case; else run $case "$work/carte.sdf"; fi
  expect $case 1 0 1
  grep -q "^korvane : il faut un affichage graphique pour ouvrir la fen.tre ; korvane-convert FICHIER.sdf convertit sans affichage$" \
    "$work/$case.err" || fail "$case: $(cat "$work/$case.err")"
done
[ ! -e "$work/carte.asc" ] || fail "converted without a window"

if [ $failures -ne 0 ]; then exit 1; fi
echo "start_up: all cases as expected"
