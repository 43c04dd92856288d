#!/usr/bin/env bash
# What the netlist checks cost: the same conversion by the same binary
# (bench_convert) with its checks and without them (--no-checks), on one
# core, on bench/run.sh's netlists. Prints processor time (user + system,
# medians of --runs interleaved runs after one warm-up) and the ratio; with
# --instructions also the instructions of one conversion each under
# callgrind, which repeat exactly from run to run where times do not.
#
#   bench/checks.sh [--runs N] [--core C] [--instructions] [--sizes "5000 1000000"]
#
# Builds bench_convert (Release) into $KORVANE_BENCH_BUILD as run.sh does;
# run bench/run.sh once first to generate the netlists.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${KORVANE_BENCH_BUILD:-/tmp/korvane-bench-build}
runs=5 core=1 instructions=0
sizes=(5000 1000000)
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --instructions) instructions=1; shift ;;
    --sizes) read -r -a sizes <<<"$2"; shift 2 ;;
    *) echo "checks.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_convert >/dev/null
checker="$build/bench/bench_convert"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-checks.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# cpu REPS ARGS...: processor seconds per conversion of REPS conversions,
# from bash's `times` (the loop's children, to the millisecond: GNU time's
# hundredths made a 5 000-part ratio move by 0.04 from one run to the next).
cpu() {
  local reps=$1
  shift
  # shellcheck disable=SC2016  # expanded by the inner bash
  taskset -c "$core" bash -c \
    'reps=$1; shift; i=0; while [ "$i" -lt "$reps" ]; do "$@" >/dev/null || exit 1; i=$((i + 1)); done; times' \
    sh "$reps" "$checker" "$@" >"$scratch/time"
  # The second line of `times`: the children's user and system time, "0m1.234s 0m0.056s".
  awk -v r="$reps" -F '[ms ]+' 'NR == 2 { printf "%.6f", ($1 * 60 + $2 + $3 * 60 + $4) / r }' "$scratch/time"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
instructions_of() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/cg" "$checker" "$@" >/dev/null 2>&1
  awk '/^summary:/ { print $2 }' "$scratch/cg"
}

echo "bench_convert $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), core $core, median of $runs runs"
printf '%-11s %8s | %10s %10s %6s' shape parts "checks s" "none s" ratio
((instructions)) && printf ' | %14s %14s %6s' "checks instr" "none instr" ratio
echo
for n in "${sizes[@]}"; do
  for shape in sequential realistic varied varied-big; do
    file="$here/data/$shape-$n.sdf"
    [[ -s $file ]] || continue
    cp "$file" "$scratch/in.sdf"
    reps=1
    ((n < 100000)) && reps=$((1 + 20000000 / (n * 100)))
    with=() without=()
    for ((round = 0; round <= runs; round++)); do
      a=$(cpu "$reps" "$scratch/in.sdf")
      b=$(cpu "$reps" --no-checks "$scratch/in.sdf")
      ((round)) && with+=("$a") && without+=("$b")
    done
    w=$(median "${with[@]}") wo=$(median "${without[@]}")
    printf '%-11s %8s | %10.5f %10.5f %6.2f' "$shape" "$n" "$w" "$wo" "$(awk -v a="$w" -v b="$wo" 'BEGIN { print a / b }')"
    if ((instructions)); then
      i1=$(instructions_of "$scratch/in.sdf") i2=$(instructions_of --no-checks "$scratch/in.sdf")
      printf ' | %14s %14s %6.2f' "$i1" "$i2" "$(awk -v a="$i1" -v b="$i2" 'BEGIN { print a / b }')"
    fi
    echo
  done
done
echo "ratio: with the checks over without them; processor time is user + system."
