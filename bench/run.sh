#!/usr/bin/env bash
# Times korvane-convert against cp and cp+sync on synthetic netlists of three
# shapes and prints, for each shape and size, one row per command with its
# wall and processor time (user + system): cp, cp+sync, dd conv=fsync,
# floor (what any one-pass converter must do at least: bench/floor.cpp),
# korvane-convert, and the conversion with its netlist checks and without
# them, on the benchmark's two cores and on one.
#
#   bench/run.sh [--runs N] [--sizes "5000 1000000"] [--shapes "sequential ..."]
#                [--cores 0,1] [--core 1] [--locale L] [PATH/TO/korvane-convert]
#
# Without a converter path it builds a Release one (and the generator and
# bench_convert) into $KORVANE_BENCH_BUILD (default /tmp/korvane-bench-build).
# The netlists are generated once into bench/data/ (gitignored) and reused.
#
# Shapes: "sequential" (gen_netlist: references numbered in list order),
# "realistic" (--realistic: what ISIS writes) and "varied" (--varied: more
# prefixes, named pins, a few references in Windows-1252), and at sizes
# below 1 000 000, "varied-big" (--varied --max-number 2000000: a small
# board whose references run to R1513220 and the like).
#
# "checks" and "no checks" are bench_convert with the netlist checks on and
# off (--no-checks): one binary, so that their ratio is the checks' cost;
# korvane-convert is the program a user runs. Every command runs pinned to
# --cores (default 0,1: the cores kept for benchmarks), the converters again
# on --core alone (default 1).
#
# Each figure is a median over --runs timed runs (default 5), after one
# warm-up run that fills the page cache and is thrown away; the commands are
# interleaved run by run, so a burst of load from elsewhere hits them alike.
# A small board takes milliseconds, so below 100 000 parts one timed run is
# a loop of 1 + 200 000 / PARTS conversions (41 at 5 000 parts, about a
# quarter of a second), and the figure is per conversion.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
data="$here/data"
build=${KORVANE_BENCH_BUILD:-/tmp/korvane-bench-build}
runs=5
sizes=(5000 1000000)
cores=0,1
core=1
locale=C
converter=
shapes=(sequential realistic varied varied-big)

while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) read -r -a sizes <<<"$2"; shift 2 ;;
    --shapes) read -r -a shapes <<<"$2"; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --locale) locale=$2; shift 2 ;;
    -h|--help) sed -n '2,33p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) converter=$(realpath "$1"); shift ;;
  esac
done
((runs >= 1)) || { echo "run.sh: --runs must be at least 1" >&2; exit 2; }

# The packages the converter is built with.
source "$root/scripts/deps.sh"
korvane_install_deps "${KORVANE_RUN_PACKAGES[@]}"

echo "Building (Release) in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_WINDOW=OFF \
  -DBUILD_TESTING=OFF >/dev/null
targets=(--target gen_netlist --target bench_convert --target floor)
[[ -n $converter ]] || targets+=(--target korvane-convert)
cmake --build "$build" -j"$(nproc)" "${targets[@]}" >/dev/null
[[ -n $converter ]] || converter="$build/cli/korvane-convert"
generator="$build/bench/gen_netlist"
checker="$build/bench/bench_convert"
floor="$build/bench/floor"

declare -A shape_options=(
  [sequential]="" [realistic]="--realistic" [varied]="--varied" [varied-big]="--varied --max-number 2000000")
mkdir -p "$data"
netlist() { echo "$data/$1-$2.sdf"; }
for n in "${sizes[@]}"; do
  for shape in "${shapes[@]}"; do
    [[ $shape == varied-big ]] && ((n >= 1000000)) && continue
    file=$(netlist "$shape" "$n")
    if [[ ! -s $file ]]; then
      echo "Generating $file ..." >&2
      # shellcheck disable=SC2086
      "$generator" "$n" "$file.part" ${shape_options[$shape]}
      # Written back now, not in the background while the first runs are timed.
      sync "$file.part"
      mv "$file.part" "$file"
    fi
  done
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# measure PIN REPS COMMAND ARGS...: runs the shell command COMMAND (its
# arguments in $1, $2...) REPS times in one sh loop, on the cores PIN, in the
# locale asked for; sets `wall` and `cpu`, seconds per run. The processor
# time is the loop's children's as bash's `times` reports it, to the
# millisecond (GNU time prints hundredths, too coarse for a small board).
# Every run is a re-conversion: the output of the run before is there and
# is replaced, as a user's re-conversion replaces it; cp likewise writes
# over its copy. The loop forks nothing but the command itself, so that a
# small board's figures are the command's own.
measure() {
  local pin=$1 reps=$2 command=$3 start end
  shift 3
  local loop="i=0; while [ \$i -lt $reps ]; do $command || exit 1; i=\$((i + 1)); done"
  start=$EPOCHREALTIME
  # Warnings (the sequential netlists have some) go to a file, not the table.
  # The locale through env, for the loop alone: bash itself would complain
  # of a locale the machine need not have; ICU does not need it.
  # shellcheck disable=SC2016  # expanded by the inner bash
  taskset -c "$pin" bash -c 'env LC_ALL="$1" sh -c "$2" sh "${@:3}" >/dev/null 2>"$0" || exit 1; times' \
    "$scratch/stderr" "$locale" "$loop" "$@" >"$scratch/time" ||
    { cat "$scratch/stderr" >&2; exit 1; }
  end=$EPOCHREALTIME
  wall=$(awk -v a="$start" -v b="$end" -v r="$reps" 'BEGIN { printf "%.6f", (b - a) / r }')
  # The second line of `times`: the children's user and system time, "0m1.234s 0m0.056s".
  cpu=$(awk -v r="$reps" -F '[ms ]+' 'NR == 2 { printf "%.6f", ($1 * 60 + $2 + $3 * 60 + $4) / r }' "$scratch/time")
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The rows: name, cores, shell command ($1 the netlist, $2 a scratch copy,
# $3 the converter, $4 bench_convert, $5 floor, $6 the size of the netlist's
# .asc). "checks" and "no checks" are one binary, bench_convert, with the
# netlist checks on and off; korvane-convert is what the user runs (it also
# looks for footprint tables and reports what changed since the last .asc).
rows=(
  "cp|$cores|cp \"\$1\" \"\$2\""
  "cp+sync|$cores|cp \"\$1\" \"\$2\" && sync \"\$2\""
  "dd fsync|$cores|dd if=\"\$1\" of=\"\$2\" bs=1M conv=fsync status=none"
  "floor|$cores|\"\$5\" \"\$1\" \"\$2\" \"\$6\""
  "korvane-convert|$cores|\"\$3\" \"\$1\""
  "checks|$cores|\"\$4\" \"\$1\""
  "no checks|$cores|\"\$4\" --no-checks \"\$1\""
  "floor|$core|\"\$5\" \"\$1\" \"\$2\" \"\$6\""
  "korvane-convert|$core|\"\$3\" \"\$1\""
  "checks|$core|\"\$4\" \"\$1\""
  "no checks|$core|\"\$4\" --no-checks \"\$1\""
)

echo
echo "korvane-convert: $converter ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'))"
echo "median of $runs runs (+1 warm-up), interleaved; LC_ALL=$locale; $(uname -r)"
echo "seconds per conversion; processor = user + system"
fmt='%-10s %8s %6s  %-16s %5s  %9s %9s  %7s  %7s %7s\n'
for n in "${sizes[@]}"; do
  for shape in "${shapes[@]}"; do
    [[ $shape == varied-big ]] && ((n >= 1000000)) && continue
    file=$(netlist "$shape" "$n")
    copy="$scratch/x"
    reps=1
    ((n < 100000)) && reps=$((1 + 20000000 / (n * 100)))
    # The floor writes as many bytes as the conversion does.
    "$converter" --quiet -o "$scratch/size.asc" "$file" 2>/dev/null
    asc_bytes=$(stat -c %s "$scratch/size.asc")
    rm -f "$scratch/size.asc"
    declare -A w=() c=()
    for ((round = 0; round <= runs; round++)); do
      for row in "${rows[@]}"; do
        IFS='|' read -r name pin command <<<"$row"
        measure "$pin" "$reps" "$command" "$file" "$copy" "$converter" "$checker" "$floor" "$asc_bytes"
        ((round)) && w[$name@$pin]+="$wall " && c[$name@$pin]+="$cpu "
      done
    done
    rm -f "${file%.sdf}.asc" "$copy"
    declare -A mw=() mc=()
    for row in "${rows[@]}"; do
      IFS='|' read -r name pin command <<<"$row"
      # shellcheck disable=SC2086
      mw[$name@$pin]=$(median ${w[$name@$pin]})
      # shellcheck disable=SC2086
      mc[$name@$pin]=$(median ${c[$name@$pin]})
    done
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
    echo
    # shellcheck disable=SC2059
    printf "$fmt" shape parts MB command cores wall processor "x cp+s" "x nc" "x nc cpu"
    mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1e6 }')
    for row in "${rows[@]}"; do
      IFS='|' read -r name pin command <<<"$row"
      k=$name@$pin nc="no checks@$pin" vs_nc="" vs_nc_cpu=""
      if [[ $name == checks || $name == korvane-convert ]]; then
        vs_nc=$(ratio "${mw[$k]}" "${mw[$nc]}") vs_nc_cpu=$(ratio "${mc[$k]}" "${mc[$nc]}")
      fi
      # shellcheck disable=SC2059
      printf "$fmt" "$shape" "$n" "$mb" "$name" "$pin" "${mw[$k]}" "${mc[$k]}" \
        "$(ratio "${mw[$k]}" "${mw[cp+sync@$cores]}")" "$vs_nc" "$vs_nc_cpu"
    done
  done
done
echo
echo "MB = 10^6 bytes. x cp+s: wall time over cp+sync's on the cores $cores; x nc, x nc cpu:"
echo "wall and processor time over bench_convert --no-checks' on the same cores."
echo "cp writes into the page cache and returns; the converter also fsyncs its temporary file"
echo "before the rename, so cp+sync (cp, then coreutils' sync on the copy) is the floor;"
echo "dd fsync is the same floor in one process (dd conv=fsync), as the converter is one."
echo "floor reads and splits the lines, sorts each net's 16-byte pin keys and writes, flushes"
echo "and renames as many bytes as the .asc: no converter in one pass does less."
