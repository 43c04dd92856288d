#!/usr/bin/env bash
# huge.sh BUILD_DIR [CASE...]: makes each huge or hostile source in a scratch
# folder, converts it with korvane-convert under /usr/bin/time -v and prints
# one line per case: input size, outcome, wall time, peak memory, output size.
# Exits non-zero when a case does not end as it must (converted, or refused
# with one clear error); the figures themselves are only reported.
# Run all:   tests/robustness/huge.sh build
# Under CTest (label huge): ctest --test-dir build -L huge --output-on-failure
set -uo pipefail
build=$(cd "${1:?usage: huge.sh BUILD_DIR [CASE...]}" && pwd)
shift
cases=("$@")
((${#cases[@]})) || cases=(line-100mb oom-line-100mb empty-nets-10m net-1m-pins net-1m-pins-latin random-100mb sparse-3gb streamed-3gb)
convert=$build/cli/korvane-convert
gen=$build/tests/robustness/hostile_gen
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-huge-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C

# What each case must give: 0 converted, 1 refused with an error.
declare -A expect=([line-100mb]=0 [oom-line-100mb]=1 [empty-nets-10m]=0 [net-1m-pins]=0 [net-1m-pins-latin]=0
  [random-100mb]=1 [sparse-3gb]=0 [streamed-3gb]=0)

failed=0
printf '%-18s %10s %-9s %9s %10s %10s\n' case input outcome seconds peak-MiB output
for case in "${cases[@]}"; do
  src=$scratch/$case.sdf dst=$scratch/$case.asc
  # oom-CASE: CASE under an address-space limit too small for its longest line.
  limit=unlimited
  [[ $case == oom-* ]] && limit=$((160 * 1024))
  "$gen" "${case#oom-}" "$src" || { echo "$case: cannot generate"; failed=1; continue; }
  (ulimit -v "$limit" && exec /usr/bin/time -v -o "$scratch/time" "$convert" --quiet "$src") 2>"$scratch/err"
  status=$?
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$scratch/time")
  peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2/1024}' "$scratch/time")
  insize=$(du -h --apparent-size "$src" | cut -f1)
  outsize=$([[ -f $dst ]] && du -h --apparent-size "$dst" | cut -f1 || echo -)
  outcome=$([[ $status == 0 ]] && echo converted || echo refused)
  printf '%-18s %10s %-9s %9s %10s %10s\n' "$case" "$insize" "$outcome" "$secs" "$peak" "$outsize"
  if [[ $status != "${expect[$case]}" ]]; then
    echo "  $case: exit status $status, expected ${expect[$case]}"; cat "$scratch/err"; failed=1
  elif [[ $status == 0 ]]; then
    [[ $(tail -c 7 "$dst") == $'*END*\r' ]] || { echo "  $case: output does not end with *END*"; failed=1; }
  else
    [[ $(wc -l <"$scratch/err") == 1 ]] || { echo "  $case: expected one error line:"; cat "$scratch/err"; failed=1; }
    [[ ! -e $dst ]] || { echo "  $case: a destination was written"; failed=1; }
    sed 's/^/  /' "$scratch/err"
  fi
  rm -f "$src" "$dst"
done
exit "$failed"
