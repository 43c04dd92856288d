#!/usr/bin/env bash
# What a small board's conversion is made of, piece by piece, on one core:
# the start of a program that loads nothing (/bin/true), the converter's own
# start with nothing to convert (--version: the loader, ICU, libstdc++), the
# 1.3 KB examples/demo.sdf (start, collator, a file replaced and synced), and
# bench/run.sh's 5 000-part boards; beside each board cp then sync of the same
# bytes, the floor its ratio is taken to.
#
#   bench/startup.sh [--runs N] [--reps N] [--core C] [--locale L] NEW/korvane-convert [OLD/korvane-convert]
#
# Each figure is a median over --runs timed runs (default 9) after one
# warm-up run, each run a loop of --reps commands (default 40) in one sh that
# forks nothing else; the commands are interleaved run by run. Wall and
# processor time (user + system) per command, in milliseconds. With OLD (a
# baseline build), its rows are timed in the same rounds and each of NEW's
# rows gets its ratio to OLD's. The boards are re-converted over their last
# .asc, as a user's re-conversion is, with --quiet (bench/run.sh's rows).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
runs=9
reps=40
core=1
locale=C
converters=()
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --locale) locale=$2; shift 2 ;;
    -h|--help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "startup.sh: unknown option $1" >&2; exit 2 ;;
    *) converters+=("$(realpath "$1")"); shift ;;
  esac
done
((${#converters[@]} >= 1 && ${#converters[@]} <= 2)) || { echo "startup.sh: NEW [OLD] converter" >&2; exit 2; }

boards=()
for shape in sequential realistic varied varied-big; do
  [[ -s $here/data/$shape-5000.sdf ]] && boards+=("$shape")
done
((${#boards[@]})) || echo "startup.sh: no 5 000-part boards in bench/data/ (bench/run.sh --sizes 5000 writes them)" >&2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-startup.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Copies: the converters write beside their sources. One folder per
# converter, so that each re-converts over its own last .asc.
for k in "${!converters[@]}"; do
  mkdir -p "$scratch/$k"
  cp "$root/examples/demo.sdf" "$scratch/$k/"
  for shape in "${boards[@]}"; do cp "$here/data/$shape-5000.sdf" "$scratch/$k/$shape.sdf"; done
done

# The rows: a label and a shell command; @K@ stands for converter K's
# folder and binary.
rows=("start of /bin/true|/bin/true")
for k in "${!converters[@]}"; do
  rows+=("$k|start, --version|\"${converters[$k]}\" --version")
  rows+=("$k|demo.sdf (1.3 KB)|\"${converters[$k]}\" --quiet \"$scratch/$k/demo.sdf\"")
done
for shape in "${boards[@]}"; do
  rows+=("cp+sync $shape|cp \"$scratch/0/$shape.sdf\" \"$scratch/copy\" && sync \"$scratch/copy\"")
  for k in "${!converters[@]}"; do
    rows+=("$k|$shape-5000|\"${converters[$k]}\" --quiet \"$scratch/$k/$shape.sdf\"")
  done
done

# measure COMMAND: sets `wall` and `cpu`, milliseconds per command.
measure() {
  local loop="i=0; while [ \$i -lt $reps ]; do $1 >/dev/null 2>&1 || exit 1; i=\$((i + 1)); done" start end
  start=$EPOCHREALTIME
  # shellcheck disable=SC2016  # expanded by the inner bash
  taskset -c "$core" bash -c 'env LC_ALL="$0" sh -c "$1" || exit 1; times' "$locale" "$loop" >"$scratch/time" ||
    { echo "startup.sh: failed: $1" >&2; exit 1; }
  end=$EPOCHREALTIME
  wall=$(awk -v a="$start" -v b="$end" -v r="$reps" 'BEGIN { printf "%.4f", (b - a) * 1000 / r }')
  cpu=$(awk -v r="$reps" -F '[ms ]+' 'NR == 2 { printf "%.4f", ($1 * 60 + $2 + $3 * 60 + $4) * 1000 / r }' "$scratch/time")
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A w=() c=()
for ((round = 0; round <= runs; round++)); do
  for i in "${!rows[@]}"; do
    measure "${rows[$i]##*|}"
    ((round)) && w[$i]+="$wall " && c[$i]+="$cpu "
  done
done

echo "NEW: ${converters[0]}"
((${#converters[@]} == 2)) && echo "OLD: ${converters[1]}"
echo "median of $runs runs of $reps (+1 warm-up), interleaved; core $core; LC_ALL=$locale; milliseconds per command"
fmt='%-4s %-20s %8s %9s  %8s  %9s %9s\n'
# shellcheck disable=SC2059
printf "$fmt" "" piece wall processor "x cp+s" "x OLD wall" "x OLD cpu"
declare -A mw=() mc=()
floor=
for i in "${!rows[@]}"; do
  # shellcheck disable=SC2086
  mw[$i]=$(median ${w[$i]})
  # shellcheck disable=SC2086
  mc[$i]=$(median ${c[$i]})
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
for i in "${!rows[@]}"; do
  IFS='|' read -r -a f <<<"${rows[$i]}"
  who="" label=${f[0]} vs_floor="" vs_old="" vs_old_cpu=""
  if ((${#f[@]} == 3)); then
    who=$( ((f[0] == 0)) && echo NEW || echo OLD) label=${f[1]}
  fi
  [[ $label == cp+sync* ]] && floor=${mw[$i]}
  [[ $label == *-5000 && -n $floor ]] && vs_floor=$(ratio "${mw[$i]}" "$floor")
  if [[ $who == NEW && ${#converters[@]} == 2 ]]; then
    # OLD's row of the same piece follows NEW's.
    for j in "${!rows[@]}"; do
      [[ ${rows[$j]} == "1|$label|"* ]] || continue
      vs_old=$(ratio "${mw[$i]}" "${mw[$j]}") vs_old_cpu=$(ratio "${mc[$i]}" "${mc[$j]}")
    done
  fi
  # shellcheck disable=SC2059
  printf "$fmt" "$who" "$label" "${mw[$i]}" "${mc[$i]}" "$vs_floor" "$vs_old" "$vs_old_cpu"
done
echo
echo "x cp+s: wall over cp then sync of the same board (the row above it); x OLD: over OLD's same row."
echo "A board's pieces: --version is what every start costs, demo.sdf minus --version what"
echo "every conversion adds (collator, files, fsync), the board minus demo.sdf its bytes."
