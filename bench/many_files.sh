#!/usr/bin/env bash
# Many netlists on one command line against the same netlists converted one
# command each: a run of N files must cost about N single conversions, not
# grow with N² (each destination once compared with every other by path).
#
#   bench/many_files.sh [--files N] [--runs R] KORVANE-CONVERT [BASELINE-KORVANE-CONVERT]
#
# Prints, for each converter, one line: wall and CPU seconds (user+system,
# on one core: taskset -c 1), and the instructions perf counts where the
# machine lets it; then the ratio of the one-command run to N single
# commands. With a second converter (an earlier build), its figures and
# the ratio between the two builds follow. The netlists are small ISIS-like
# ones (tests/data/isis-alim.sdf), so the run measures the per-file work.
# Each figure is the median of R runs (default 3).
set -euo pipefail

files=1000
runs=3
while (($#)); do
  case $1 in
    --files) files=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "many_files.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
(($# >= 1)) || { echo "usage: many_files.sh [--files N] [--runs R] KORVANE-CONVERT [BASELINE]" >&2; exit 2; }
converters=("$(realpath "$1")")
(($# < 2)) || converters+=("$(realpath "$2")")

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((k = 0; k < files; k++)); do cp "$here/../tests/data/isis-alim.sdf" "$work/n$k.sdf"; done
cd "$work"
names=(n*.sdf)

# perf counts instructions only where the machine lets it (not in many
# containers and virtual machines): it must print a number.
perf_ok=0
perf stat -x, -e instructions:u -o "$work/perf" true >/dev/null 2>&1 &&
  grep -q '^[0-9]' "$work/perf" && perf_ok=1

# One measure of a shell command: wall seconds, CPU seconds (user+system,
# GNU time) and instructions (perf; "-" where it cannot count).
measure() {
  local instructions=-
  if ((perf_ok)); then
    /usr/bin/time -f "%e %U %S" -o "$work/time" perf stat -x, -e instructions:u -o "$work/perf" \
      bash -c "$1" >/dev/null 2>&1
    instructions=$(awk -F, '/instructions/ {print $1}' "$work/perf")
  else
    /usr/bin/time -f "%e %U %S" -o "$work/time" bash -c "$1" >/dev/null 2>&1
  fi
  awk -v i="$instructions" '{printf "%s %.2f %s\n", $1, $2 + $3, i}' "$work/time"
}

# The median run of R, by wall time.
median_of() {
  local r
  for ((r = 0; r < runs; r++)); do measure "$1"; done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)'
}

printf '%-44s %10s %10s %16s\n' "run ($files files)" "wall s" "CPU s" "instructions"
declare -A wall
for converter in "${converters[@]}"; do
  one="taskset -c 1 $converter -q ${names[*]}"
  each="for f in ${names[*]}; do taskset -c 1 $converter -q \$f; done"
  read -r w c i <<<"$(median_of "$one")"
  printf '%-44s %10s %10s %16s\n' "$(basename "$(dirname "$(dirname "$converter")")") one command" "$w" "$c" "$i"
  wall[$converter.one]=$w
  read -r w c i <<<"$(median_of "$each")"
  printf '%-44s %10s %10s %16s\n' "$(basename "$(dirname "$(dirname "$converter")")") one command each" "$w" "$c" "$i"
  wall[$converter.each]=$w
  echo "  one command / one each: $(echo "scale=3; ${wall[$converter.one]} / ${wall[$converter.each]}" | bc)"
done
if ((${#converters[@]} == 2)); then
  echo "one command, this build / baseline: $(echo "scale=3; ${wall[${converters[0]}.one]} / ${wall[${converters[1]}.one]}" | bc)"
fi
