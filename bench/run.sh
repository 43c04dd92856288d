#!/usr/bin/env bash
# Times korvane-convert against cp and cp+sync on synthetic netlists of three
# shapes and prints one table: for each shape and size, the wall and
# processor time (user + system) of cp, cp+sync, the converter with its
# netlist checks and without them, on the benchmark's two cores and on one.
#
#   bench/run.sh [--runs N] [--sizes "5000 1000000"] [--cores 0,1] [--core 1]
#                [--locale L] [PATH/TO/korvane-convert]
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
# "checks" is korvane-convert --quiet; "no checks" is bench_convert
# --no-checks, the same conversion with the netlist checks off. Every
# command runs pinned to --cores (default 0,1: the cores kept for
# benchmarks), and the converters again on --core alone (default 1).
#
# Each figure is a median over --runs timed runs (default 5), after one
# warm-up run that fills the page cache and is thrown away; the commands of
# a row are interleaved run by run, so a burst of load from elsewhere hits
# them alike. A small board takes milliseconds, below what the processor
# time is counted in, so below 100 000 parts one timed run is a loop of
# enough conversions for a second's work, and the figure is per conversion.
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

while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) read -r -a sizes <<<"$2"; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --locale) locale=$2; shift 2 ;;
    -h|--help) sed -n '2,30p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) converter=$(realpath "$1"); shift ;;
  esac
done
((runs >= 1)) || { echo "run.sh: --runs must be at least 1" >&2; exit 2; }

# Processor time comes from GNU time (Debian package "time", in the test
# list), not bash's keyword.
source "$root/scripts/deps.sh"
korvane_install_deps "${KORVANE_TEST_PACKAGES[@]}"

echo "Building (Release) in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_WINDOW=OFF \
  -DBUILD_TESTING=OFF >/dev/null
targets=(--target gen_netlist --target bench_convert)
[[ -n $converter ]] || targets+=(--target korvane-convert)
cmake --build "$build" -j"$(nproc)" "${targets[@]}" >/dev/null
[[ -n $converter ]] || converter="$build/cli/korvane-convert"
generator="$build/bench/gen_netlist"
checker="$build/bench/bench_convert"

shapes=(sequential realistic varied varied-big)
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

# measure PIN REPS CMD...: runs CMD REPS times (each after removing the
# files a run leaves, so that none pays for freeing an old copy) under GNU
# time, on the cores PIN; sets `wall` and `cpu`, seconds per run.
measure() {
  local pin=$1 reps=$2 start end
  shift 2
  start=$EPOCHREALTIME
  # Warnings (the sequential netlists have some) go to a file, not the table.
  taskset -c "$pin" /usr/bin/time -f '%U %S' -o "$scratch/time" \
    sh -c 'reps=$1 out=$2 copy=$3; shift 3; i=0
           while [ "$i" -lt "$reps" ]; do rm -f "$out" "$copy"; "$@" || exit 1; i=$((i + 1)); done' \
    sh "$reps" "$out" "$copy" "$@" >/dev/null 2>"$scratch/stderr" ||
    { cat "$scratch/stderr" >&2; exit 1; }
  end=$EPOCHREALTIME
  wall=$(awk -v a="$start" -v b="$end" -v r="$reps" 'BEGIN { printf "%.6f", (b - a) / r }')
  cpu=$(awk -v r="$reps" '{ printf "%.6f", ($1 + $2) / r }' "$scratch/time")
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The row's commands: name, cores, command. The converters run in the
# locale asked for, through env (assigning LC_ALL in this shell would make
# bash try to load a locale the machine need not have; ICU does not need it).
names=(cp cp+sync checks no-checks checks@1 no-checks@1)

echo
echo "korvane-convert: $converter ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'))"
echo "median of $runs runs (+1 warm-up); cores $cores, one core = $core; LC_ALL=$locale; $(uname -r)"
echo "seconds per conversion, wall / processor (user + system)"
echo
fmt='%-10s %8s %6s | %15s %15s | %15s %15s | %15s %15s | %7s %7s %7s\n'
# shellcheck disable=SC2059
printf "$fmt" shape parts MB "cp" "cp+sync" "checks" "no checks" "checks 1core" "no checks 1core" \
  "x cp+s" "x cp+s1" "1c c/nc"
for n in "${sizes[@]}"; do
  for shape in "${shapes[@]}"; do
    [[ $shape == varied-big ]] && ((n >= 1000000)) && continue
    file=$(netlist "$shape" "$n")
    out="${file%.sdf}.asc" copy="$scratch/x"
    reps=1
    ((n < 100000)) && reps=$((1 + 20000000 / (n * 100)))
    declare -A w=() c=()
    for ((round = 0; round <= runs; round++)); do
      for name in "${names[@]}"; do
        case $name in
          cp) measure "$cores" "$reps" cp "$file" "$copy" ;;
          cp+sync) measure "$cores" "$reps" sh -c 'cp "$1" "$2" && sync "$2"' sh "$file" "$copy" ;;
          checks) measure "$cores" "$reps" env LC_ALL="$locale" "$converter" --quiet "$file" ;;
          no-checks) measure "$cores" "$reps" env LC_ALL="$locale" "$checker" --no-checks "$file" ;;
          checks@1) measure "$core" "$reps" env LC_ALL="$locale" "$converter" --quiet "$file" ;;
          no-checks@1) measure "$core" "$reps" env LC_ALL="$locale" "$checker" --no-checks "$file" ;;
        esac
        ((round)) && w[$name]+="$wall " && c[$name]+="$cpu "
      done
    done
    rm -f "$out" "$copy"
    declare -A mw=() mc=()
    for name in "${names[@]}"; do
      # shellcheck disable=SC2086
      mw[$name]=$(median ${w[$name]})
      # shellcheck disable=SC2086
      mc[$name]=$(median ${c[$name]})
    done
    pair() { awk -v a="${mw[$1]}" -v b="${mc[$1]}" 'BEGIN { printf "%.4f / %.4f", a, b }'; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
    # shellcheck disable=SC2059
    printf "$fmt" "$shape" "$n" "$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1e6 }')" \
      "$(pair cp)" "$(pair cp+sync)" "$(pair checks)" "$(pair no-checks)" "$(pair checks@1)" "$(pair no-checks@1)" \
      "$(ratio "${mw[checks]}" "${mw[cp+sync]}")" "$(ratio "${mw[checks@1]}" "${mw[cp+sync]}")" \
      "$(ratio "${mw[checks@1]}" "${mw[no-checks@1]}")"
  done
done
echo
echo "MB = 10^6 bytes. x cp+s: the converter's wall time over cp+sync's; x cp+s1: the same on one"
echo "core; 1c c/nc: on one core, the converter with its checks over without them (wall)."
echo "cp writes into the page cache and returns; the converter also fsyncs its temporary file"
echo "before the rename, so cp+sync (cp, then coreutils' sync on the copy) is the floor."
