#!/usr/bin/env bash
# fuzz/run.sh [TARGET...] [-- LIBFUZZER-OPTIONS...]
# Builds the fuzz targets with clang into build-fuzz/ and fuzzes each TARGET
# (default: all) until stopped, one process each at low priority, in the
# background together. The corpus grows in build-fuzz/corpus-TARGET and is
# kept between runs; findings land in build-fuzz/findings-TARGET/, logs in
# build-fuzz/fuzz-TARGET.log. Examples:
#   fuzz/run.sh                                  # both, until Ctrl-C
#   fuzz/run.sh fuzz_properties -- -max_total_time=3600
#   LC_ALL=da_DK.UTF-8 fuzz/run.sh fuzz_properties
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
targets=()
while (($#)) && [[ $1 != -- ]]; do targets+=("$1"); shift; done
[[ ${1:-} == -- ]] && shift
((${#targets[@]})) || targets=(fuzz_properties fuzz_model)

source scripts/deps.sh
korvane_install_deps "${KORVANE_RUN_PACKAGES[@]}" "${KORVANE_TEST_PACKAGES[@]}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVANE_FUZZ=ON -DKORVANE_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

export LC_ALL=${LC_ALL:-C}
pids=()
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus-$target findings=build-fuzz/findings-$target
  mkdir -p "$corpus" "$findings"
  echo "fuzzing $target (LC_ALL=$LC_ALL), log in build-fuzz/fuzz-$target.log"
  nice -n 10 "build-fuzz/fuzz/$target" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/netlist.dict -print_final_stats=1 -artifact_prefix="$findings/" \
    "$@" "$corpus" fuzz/seeds fuzz/regressions >"build-fuzz/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
trap 'kill "${pids[@]}" 2>/dev/null' INT TERM
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"
