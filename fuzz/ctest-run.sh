#!/usr/bin/env bash
# ctest-run.sh TARGET SCRATCH RUNS: one deterministic fuzz run. New inputs go
# to SCRATCH, emptied first, so the committed seeds are never written to and
# every run starts from the same corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=$1 scratch=$2 runs=$3
rm -rf "$scratch"
mkdir -p "$scratch"
exec "$target" -runs="$runs" -seed=1 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/netlist.dict" -print_final_stats=1 "$scratch" "$here/seeds" "$here/regressions"
