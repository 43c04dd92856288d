#!/usr/bin/env bash
# What the change report costs, on both generator shapes, on one core:
#   same        the same schematic converted again over its last .asc (the
#               old file read, compared as the new text is written)
#   edited      a schematic edited since (every 1000th part re-footprinted,
#               every 1000th pin record gone) over the last .asc
#   no-changes  the same as "same" with --no-changes: the baseline
#   edited-off  "edited" with --no-changes
#   first       no old file at all
#
#   bench/changes.sh [--runs N] [--sizes "1000000"] [PATH/TO/korvane-convert]
#
# Without a converter path it builds a Release one (and the generator) into
# $KORVANE_BENCH_BUILD (default /tmp/korvane-bench-build). The netlists are
# those of bench/run.sh, in bench/data/ (generated when missing). Every
# figure is the median of --runs runs (default 3) after a warm-up: wall and
# CPU (user + system) seconds, peak RSS, and both ratios to the same case
# with --no-changes (edited to edited-off). The timed runs print their
# success line (to /dev/null): with --quiet there is no line to end with the
# changes, and nothing is compared. The conversion syncs what it
# writes: on a shared disk, TMPDIR=/dev/shm keeps the disk's noise out of
# the wall time.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
data="$here/data"
build=${KORVANE_BENCH_BUILD:-/tmp/korvane-bench-build}
runs=3
sizes=(1000000)
converter=
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) read -r -a sizes <<<"$2"; shift 2 ;;
    -h|--help) sed -n '2,22p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "changes.sh: unknown option $1" >&2; exit 2 ;;
    *) converter=$(realpath "$1"); shift ;;
  esac
done

echo "Building (Release) in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF >/dev/null
targets=(--target gen_netlist)
[[ -n $converter ]] || targets+=(--target korvane-convert)
cmake --build "$build" -j"$(nproc)" "${targets[@]}" >/dev/null
[[ -n $converter ]] || converter="$build/cli/korvane-convert"
generator="$build/bench/gen_netlist"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-changes.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One timed run: "wall cpu rss_kB".
timed() {
  /usr/bin/time -f '%e %U %S %M' -o "$scratch/time" taskset -c 1 "$@" >/dev/null 2>&1
  read -r wall user system rss <"$scratch/time"
  echo "$wall $(echo "$user + $system" | bc) $rss"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-10s %-10s %-12s %8s %8s %9s %8s %8s\n' shape parts case wall_s cpu_s rss_MB wall_x cpu_x
for n in "${sizes[@]}"; do
  for shape in sequential isis; do
    file="$data/netlist-$n.sdf" options=()
    [[ $shape == isis ]] && file="$data/isis-$n.sdf" options=(--realistic)
    if [[ ! -s $file ]]; then
      mkdir -p "$data"
      "$generator" "$n" "$file.part" "${options[@]}"
      mv "$file.part" "$file"
    fi
    source="$scratch/board.sdf"
    cp "$file" "$source"
    asc="$scratch/board.asc"
    mkdir -p "$scratch/edit"
    edited="$scratch/edit/board.sdf"
    # The net counts no longer match the records: the checks say so, as
    # they would of a hand-edited file; the conversion goes on.
    awk '/^\*PARTLIST/ { s = "p" } /^\*NETLIST/ { s = "n" }
         s == "p" && /PACKAGE=/ && ++p % 1000 == 0 { sub(/PACKAGE=/, "PACKAGE=X") }
         s == "n" && /^[^,]*,[A-Z][A-Z],/ && ++q % 1000 == 0 { next }
         { print }' "$source" >"$edited"
    declare -A wall=() cpu=() rss=()
    cases=(same edited no-changes edited-off first)
    for label in "${cases[@]}"; do : >"$scratch/$label"; done
    for ((r = 0; r <= runs; r++)); do
      for label in "${cases[@]}"; do
        case $label in
          same) "$converter" -q --no-changes "$source" 2>/dev/null; line=$(timed "$converter" "$source") ;;
          edited)
            "$converter" -q --no-changes -o "$scratch/edit/board.asc" "$source" 2>/dev/null
            line=$(timed "$converter" "$edited") ;;
          no-changes) "$converter" -q --no-changes "$source" 2>/dev/null; line=$(timed "$converter" --no-changes "$source") ;;
          edited-off)
            "$converter" -q --no-changes -o "$scratch/edit/board.asc" "$source" 2>/dev/null
            line=$(timed "$converter" --no-changes "$edited") ;;
          first) rm -f "$asc"; line=$(timed "$converter" "$source") ;;
        esac
        ((r == 0)) || echo "$line" >>"$scratch/$label"
      done
    done
    # What the edited re-conversion reported, once.
    "$converter" -q --no-changes -o "$scratch/edit/board.asc" "$source" 2>/dev/null
    "$converter" "$edited" 2>/dev/null | sed -n 's/.*— /  edited: /p' >&2
    for label in "${cases[@]}"; do
      wall[$label]=$(cut -d' ' -f1 "$scratch/$label" | median)
      cpu[$label]=$(cut -d' ' -f2 "$scratch/$label" | median)
      rss[$label]=$(cut -d' ' -f3 "$scratch/$label" | median)
    done
    for label in "${cases[@]}"; do
      base=no-changes
      [[ $label == edited* ]] && base=edited-off
      printf '%-10s %-10s %-12s %8s %8s %9s %8s %8s\n' "$shape" "$n" "$label" "${wall[$label]}" "${cpu[$label]}" \
        "$(echo "scale=1; ${rss[$label]} / 1024" | bc)" \
        "$(echo "scale=3; ${wall[$label]} / ${wall[$base]}" | bc)" \
        "$(echo "scale=3; ${cpu[$label]} / ${cpu[$base]}" | bc)"
    done
  done
done
