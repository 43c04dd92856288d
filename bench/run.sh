#!/usr/bin/env bash
# Times korvane-convert against cp on synthetic netlists of 10 000, 100 000 and
# 1 000 000 parts and prints one table; then times the conversion with the
# netlist checks on and off (bench_convert, one binary for both) and prints
# what the checks cost.
#
#   bench/run.sh [--runs N] [--sizes "10000 100000 1000000"] [--no-locales]
#                [PATH/TO/korvane-convert]
#
# Without a converter path it builds a Release one (and the generator) into
# $KORVANE_BENCH_BUILD (default /tmp/korvane-bench-build). The netlists are
# generated once into bench/data/ (gitignored) and reused.
#
# The machine is shared and noisy, so every figure is a median over --runs
# timed runs (default 5), after one warm-up run that fills the page cache and
# is thrown away. The commands of a size are interleaved run by run, so a
# burst of load from elsewhere hits all of them alike.
#
# cp writes into the page cache and returns; korvane-convert also fsyncs its
# temporary file before the rename. "cp+sync" (cp, then coreutils' sync on the
# copy) is the baseline that does the same durable work.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
data="$here/data"
build=${KORVANE_BENCH_BUILD:-/tmp/korvane-bench-build}
runs=5
sizes=(10000 100000 1000000)
locales=1
converter=

while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) read -r -a sizes <<<"$2"; shift 2 ;;
    --no-locales) locales=0; shift ;;
    -h|--help) sed -n '2,21p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) converter=$(realpath "$1"); shift ;;
  esac
done
((runs >= 1)) || { echo "run.sh: --runs must be at least 1" >&2; exit 2; }

# Peak memory comes from GNU time (Debian package "time", in the test list),
# not bash's keyword.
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

# Two shapes: "sequential" (references numbered in list order) and "isis"
# (what the schematic tool writes: references up to twice the part count in
# any order, with suffixes and prefixes of several letters, power nets with
# properties, labels and terminals, quoted fields).
mkdir -p "$data"
for n in "${sizes[@]}"; do
  for shape in sequential isis; do
    file="$data/netlist-$n.sdf" options=()
    [[ $shape == isis ]] && file="$data/isis-$n.sdf" options=(--realistic)
    if [[ ! -s $file ]]; then
      echo "Generating $file ..." >&2
      "$generator" "$n" "$file.part" "${options[@]}"
      # Written back now, not in the background while the first runs are timed.
      sync "$file.part"
      mv "$file.part" "$file"
    fi
  done
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/x"

# The tables the converter reads do not depend on the machine's locale unless
# a row asks for one.
export LC_ALL=C

# Runs "$@" once under GNU time; sets `seconds` (wall clock, from bash's
# microsecond clock), `cpu` (user + system seconds) and `rss_kb` (peak
# resident set).
measure() {
  local start end
  start=$EPOCHREALTIME
  # Its warnings (the generated netlists have some) go to a file, not the table.
  /usr/bin/time -v -o "$scratch/time" "$@" >/dev/null 2>"$scratch/stderr"
  end=$EPOCHREALTIME
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
  cpu=$(awk -F': ' '/(User|System) time \(seconds\)/ { t += $2 } END { printf "%.2f", t }' "$scratch/time")
  rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$scratch/time")
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# bench_file FILE LOCALE -> sets k_med cp_med cps_med rss_med
bench_file() {
  local file=$1 locale=$2 dest="${1%.sdf}.asc" round
  local k=() c=() cs=() r=()
  for ((round = 0; round <= runs; round++)); do
    # Every command writes a new file, so none pays for freeing an old copy.
    rm -f "$dest" "$copy"
    # Through env: assigning LC_ALL in this shell would make bash itself try
    # to load a locale the machine need not have installed (ICU does not
    # need it).
    measure env LC_ALL="$locale" "$converter" --quiet "$file"
    ((round)) && k+=("$seconds") && r+=("$rss_kb")
    measure cp "$file" "$copy"
    ((round)) && c+=("$seconds")
    rm -f "$copy"
    measure sh -c 'cp "$1" "$2" && sync "$2"' sh "$file" "$copy"
    ((round)) && cs+=("$seconds")
  done
  rm -f "$dest" "$copy"
  k_med=$(median "${k[@]}")
  cp_med=$(median "${c[@]}")
  cps_med=$(median "${cs[@]}")
  rss_med=$(median "${r[@]}")
}

declare -A time_of
header='%-9s %-12s %8s %9s %8s %8s %9s %8s %8s %10s %9s %8s\n'
row='%-9s %-12s %8.1f %9.3f %8.3f %8.3f %9.0f %8.0f %8.2f %10.2f %9.1f %8.3f\n'
echo
echo "korvane-convert: $converter"
echo "median of $runs runs (+1 warm-up), $(nproc) cores, $(uname -r)"
echo
# shellcheck disable=SC2059
printf "$header" parts locale "file MB" korvane_s cp_s cp+sync_s "MB/s" "cp MB/s" "x cp" "x cp+sync" "RSS MB" "RSS/file"

report() {
  local n=$1 locale=$2 file="$data/netlist-$1.sdf" bytes mb
  bench_file "$file" "$locale"
  bytes=$(stat -c %s "$file")
  mb=$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')
  time_of[$n/$locale]=$k_med
  # shellcheck disable=SC2059
  printf "$row" "$n" "$locale" "$mb" "$k_med" "$cp_med" "$cps_med" \
    "$(awk -v m="$mb" -v t="$k_med" 'BEGIN { print m / t }')" \
    "$(awk -v m="$mb" -v t="$cp_med" 'BEGIN { print m / t }')" \
    "$(awk -v a="$k_med" -v b="$cp_med" 'BEGIN { print a / b }')" \
    "$(awk -v a="$k_med" -v b="$cps_med" 'BEGIN { print a / b }')" \
    "$(awk -v k="$rss_med" 'BEGIN { print k * 1024 / 1e6 }')" \
    "$(awk -v k="$rss_med" -v b="$bytes" 'BEGIN { print k * 1024 / b }')"
}

for n in "${sizes[@]}"; do report "$n" C; done
if ((locales)); then
  largest=${sizes[-1]}
  # French: the users' locale; its rules leave ASCII alone, so the byte table
  # stays on. Danish: its rules touch ASCII ("aa"), so every comparison goes
  # through the collator: this row is the fallback's cost.
  for locale in fr_FR.UTF-8 da_DK.UTF-8; do report "$largest" "$locale"; done
fi

echo
echo "MB = 10^6 bytes; x cp = korvane time / cp time; RSS = peak resident set of korvane-convert"
echo "(about 8 MB of it is the program and ICU's data, whatever the file's size)."
for ((i = 1; i < ${#sizes[@]}; i++)); do
  a=${sizes[i - 1]} b=${sizes[i]}
  awk -v a="$a" -v b="$b" -v ta="${time_of[$a/C]}" -v tb="${time_of[$b/C]}" \
    'BEGIN { printf "scaling time(%d)/time(%d) = %.2f for %.0fx the parts (goal <= %.0f)\n", b, a, tb / ta, b / a, 1.1 * b / a }'
done

# The netlist checks: the same conversion with them on and off, interleaved
# run by run like the rows above, and twice as many runs, as the difference
# is small. Wall clock and processor time (user + system) both: the checks
# run on a thread of their own, so the processor time counts their work and
# the wall clock what the user waits for. The goal is at most 15 % more wall
# time at 1 000 000 parts, on both shapes.
echo
echo "netlist checks (bench_convert, median of $((2 * runs)) runs (+1 warm-up), LC_ALL=C):"
cheader='%-10s %-9s %9s %12s %8s %9s %12s %8s %8s %9s\n'
crow='%-10s %-9s %9.3f %12.3f %7.1f%% %9.2f %12.2f %8s %8.1f %9s\n'
# shellcheck disable=SC2059
printf "$cheader" shape parts checks_s no-checks_s cost checks_cpu no-checks_cpu cpu_cost "RSS MB" warnings
for shape in sequential isis; do
  for n in "${sizes[@]}"; do
    file="$data/netlist-$n.sdf"
    [[ $shape == isis ]] && file="$data/isis-$n.sdf"
    dest="${file%.sdf}.asc"
    on=() off=() on_cpu=() off_cpu=() on_rss=()
    for ((round = 0; round <= 2 * runs; round++)); do
      rm -f "$dest"
      measure "$checker" "$file"
      ((round)) && on+=("$seconds") && on_cpu+=("$cpu") && on_rss+=("$rss_kb")
      rm -f "$dest"
      measure "$checker" --no-checks "$file"
      ((round)) && off+=("$seconds") && off_cpu+=("$cpu")
    done
    warnings=$("$checker" "$file" | awk '{ print $2 }')
    rm -f "$dest"
    a=$(median "${on[@]}") b=$(median "${off[@]}") ac=$(median "${on_cpu[@]}") bc=$(median "${off_cpu[@]}")
    # shellcheck disable=SC2059
    printf "$crow" "$shape" "$n" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print (a / b - 1) * 100 }')" \
      "$ac" "$bc" "$(awk -v a="$ac" -v b="$bc" 'BEGIN {
        # GNU time counts processor time in hundredths: below a tenth of a
        # second the ratio says nothing.
        if (b < 0.1) print "-"; else printf "%.1f%%", (a / b - 1) * 100 }')" \
      "$(awk -v k="$(median "${on_rss[@]}")" 'BEGIN { print k * 1024 / 1e6 }')" "$warnings"
  done
done
echo "cost = wall time with the checks / wall time without - 1 (goal <= 15 % at 1 000 000 parts);"
echo "cpu_cost counts the checks' thread too. The sequential netlists' warnings come from their"
echo "every fiftieth pin reference in lower case; the isis ones must have none."
