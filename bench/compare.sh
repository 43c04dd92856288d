#!/usr/bin/env bash
# Compares two korvane-convert binaries, byte for byte: each converts the same
# netlists (the shipped example, the tests' golden sources, generated boards of
# the three shapes, and small hand-made netlists at the record rules' edges) and
# lists their packages (--list-footprints); the exit status, both output
# streams and the file written must be the same. For a change meant to keep
# behaviour, run it with the commit before as OLD.
#
#   bench/compare.sh OLD/korvane-convert NEW/korvane-convert GEN_NETLIST [--skip NAME]...
#
# --skip NAME leaves out a hand-made case whose change is meant. Prints one
# line per case that differs and a count; exits 1 when any does.
set -euo pipefail

old=$(realpath "$1") new=$(realpath "$2") generator=$(realpath "$3")
shift 3
skip=()
while (($#)); do
  case $1 in
    --skip) skip+=("$2"); shift 2 ;;
    *) echo "compare.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
export LC_ALL=C XDG_CONFIG_HOME="$work/no-config"

cp "$root"/examples/*.sdf "$root"/tests/data/*.sdf "$root"/tests/windows/data/*.sdf "$work/in/"
for n in 10 100 1000 20000; do
  for seed in 1 2; do
    "$generator" "$n" "$work/in/gen-$n-$seed.sdf" --seed "$seed" >/dev/null
    "$generator" "$n" "$work/in/isis-$n-$seed.sdf" --seed "$seed" --realistic >/dev/null
    "$generator" "$n" "$work/in/varied-$n-$seed.sdf" --seed "$seed" --varied >/dev/null
  done
done
# The part record's edges: where the package starts and ends, the built-in
# DIL/DIP rule, quotes, names longer than a message shows.
long=$(printf 'L%.0s' {1..80})
edge() { printf '%b' "$2" >"$work/in/edge-$1.sdf"; }
edge dil '*PARTLIST\nA,1,PACKAGE=DIL\nB,1,PACKAGE=DIL1\nC,1,PACKAGE=DILX4\nD,1,PACKAGE=dil14\nE,1,PACKAGE=DIL08\nF,1,PACKAGE=DIL06\nG,1,PACKAGE=DIP08\nH,1,PACKAGE=DIP008\nI,1,x,PACKAGE=DIL08X,y\n\n*NETLIST\nN,2\nA,PS,1\nB,PS,1\n\n'
edge comma '*PARTLIST\nPACKAGE=X,Y,Z\nR1,PACKAGE=X,Y\nR2,1k,PACKAGE=\nR3,a,b,PACKAGE="SO-8, wide",Q\n\n*NETLIST\nN,1\nR1,PS,1\n\n'
edge long "*PARTLIST\nU1,X,X,PACKAGE=DIL$long\nU2,X,X,PACKAGE=$long\n\n*NETLIST\nN,1\nU1,PS,1\n\n"
edge latin '*PARTLIST\r\nR1,R\xe9s,1k,PACKAGE=R\xc9S40\r\n\r\n*NETLIST\r\nN,1\r\nR1,PS,1\r\n\r\n'
edge onecomma '*PARTLIST\nR1,1k,PACKAGE=A\nR2,1k\n\n*NETLIST\n'
edge nocomma '*PARTLIST\nR1\n\n'
edge unpackaged '*PARTLIST\nR1,1k,1k\n\n*NETLIST\nN,1\nR1,PS,1\n\n'
edge gap '*PARTLIST,3\nR1,1k,1k,PACKAGE=A\n\nU1,X,X,PACKAGE=B\nV1,X,X\n*NOTPART,a,PACKAGE=C\n*NETLIST,1\nN,2\nR1,PS,1\nU1,PS,1\n\n'
edge nonet '*PARTLIST\n\njunk\n'

differ=0 cases=0
run() {  # run NAME ARGS...: both binaries, each in a copy of the inputs
  local name=$1 side status
  shift
  for side in old new; do
    rm -rf "$work/$side" && cp -r "$work/in" "$work/$side"
    status=0
    (cd "$work/$side" && "${!side}" "$@" >"$work/$side.out" 2>"$work/$side.err") || status=$?
    echo "$status" >"$work/$side.status"
  done
  cases=$((cases + 1))
  local what=()
  cmp -s "$work/old.status" "$work/new.status" || what+=(status)
  cmp -s "$work/old.out" "$work/new.out" || what+=(stdout)
  cmp -s "$work/old.err" "$work/new.err" || what+=(stderr)
  diff -r "$work/old" "$work/new" >/dev/null || what+=(files)
  if ((${#what[@]})); then
    differ=$((differ + 1))
    echo "differs: $name (${what[*]})"
  fi
}

for file in "$work"/in/*.sdf; do
  name=$(basename "$file")
  [[ " ${skip[*]} " == *" ${name%.sdf} "* ]] && continue
  run "$name" "$name"
  run "$name --list-footprints" --list-footprints "$name"
  run "$name -o - --no-footprints" --no-footprints "$name" -o -
done
echo "$cases cases, $differ differ"
((differ == 0))
