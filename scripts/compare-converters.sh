#!/usr/bin/env bash
# Runs two builds of korvane-convert over the same table of cases and says
# where they differ: standard output, standard error, exit status and every
# file the run left in its folder. The net under a change that must keep
# behaviour and bytes: build the commit before it, then
#
#   scripts/compare-converters.sh OLD/korvane-convert NEW/korvane-convert [GEN]
#
# GEN is bench's gen_netlist, for the generated shapes (skipped without it).
# Prints one line per case that differs and a total; exits 1 when any does.
# Messages that name the program's own temporary folders are compared with
# those folders' names replaced.
set -uo pipefail
old=$(realpath "$1") new=$(realpath "$2") gen=${3:-}
[[ -n $gen ]] && gen=$(realpath "$gen")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
inputs=$work/inputs
mkdir -p "$inputs"

# The netlists: the example, the golden files' sources, the fuzz seeds
# (hostile shapes among them; every SEEDS-th one, default 6) and, with GEN,
# the generated shapes.
cp "$root"/examples/*.sdf "$root"/tests/data/*.sdf "$inputs"/
n=0
for seed in "$root"/fuzz/seeds/*; do
  ((n++ % ${SEEDS:-6} == 0)) && cp "$seed" "$inputs/seed-$(basename "$seed").sdf"
done
if [[ -n $gen ]]; then
  "$gen" 3000 "$inputs/gen-seq.sdf" --seed 7 >/dev/null
  "$gen" 3000 "$inputs/gen-exact.sdf" --seed 8 --exact-case >/dev/null
  "$gen" 3000 "$inputs/gen-real.sdf" --seed 9 --realistic >/dev/null
  "$gen" 3000 "$inputs/gen-varied.sdf" --seed 10 --varied >/dev/null
  "$gen" 5000 "$inputs/gen-varied-big.sdf" --seed 11 --varied --max-number 2000000 >/dev/null
fi
printf 'ISIS;PADS\nRES40;RES400\nDIL*;SO-*\nCAP*;C*\n' >"$work/table.csv"

# A case: a name, then the converter's arguments; INPUT stands for the
# netlist, TABLE for the footprint table. Every case runs on every netlist.
cases=(
  "plain|INPUT"
  "strict|--strict INPUT"
  "stdout|-o - INPUT"
  "quiet|-q INPUT"
  "verbose|-v INPUT"
  "table|--footprints TABLE INPUT"
  "none|--no-footprints INPUT"
  "list|--list-footprints INPUT"
  "stdin|- <INPUT"
)

run() {  # run BINARY DIR ARGS...: the run's streams and status in DIR
  local binary=$1 dir=$2
  shift 2
  (cd "$dir" && eval "\"$binary\" $*" >"$dir/.stdout" 2>"$dir/.stderr"; echo $? >"$dir/.status")
}

differ=0 total=0
for input in "$inputs"/*; do
  name=$(basename "$input")
  for case in "${cases[@]}"; do
    label=${case%%|*} args=${case#*|}
    for side in old new; do
      dir=$work/$side
      rm -rf "$dir" && mkdir -p "$dir"
      cp "$input" "$dir/$name"
      cp "$work/table.csv" "$dir/table.csv"
      a=${args//INPUT/\"$name\"}
      a=${a//TABLE/table.csv}
      binary=$old
      [[ $side == new ]] && binary=$new
      LC_ALL=fr_FR.UTF-8 run "$binary" "$dir" "$a"
      sed -i "s|$dir|DIR|g" "$dir/.stdout" "$dir/.stderr"
    done
    total=$((total + 1))
    if ! diff -r "$work/old" "$work/new" >/dev/null; then
      differ=$((differ + 1))
      echo "differs: $label on $name"
      diff -r "$work/old" "$work/new" | head -8 | sed 's/^/    /'
    fi
  done
done
echo "$differ of $total cases differ"
((differ == 0))
