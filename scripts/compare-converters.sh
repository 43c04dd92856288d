#!/usr/bin/env bash
# Runs two builds of korvane-convert over the same table of cases and says
# where they differ: standard output, standard error, exit status and every
# file the run left in its folder. The net under a change that must keep
# behaviour and bytes: build the commit before it, then
#
#   scripts/compare-converters.sh OLD/korvane-convert NEW/korvane-convert [GEN]
#
# GEN is bench's gen_netlist, for the generated shapes (skipped without it).
# Prints one line per case that differs and a total; exits 1 when any does.
# Messages that name the program's own temporary folders are compared with
# those folders' names replaced.
#
# Every case runs in the first of LOCALES; the plain conversion runs in the
# others too (the pin order is the locale's collation; ICU needs no
# generated locale for it). RANDOM_NETLISTS (default 40) random netlists
# join the others: references and pin names of random bytes, control bytes
# among them and every byte above 0x7F in turn, letter case changed at
# random between the part list and the nets, duplicate pins, and a few nets
# of hundreds to thousands of pins.
set -uo pipefail
old=$(realpath "$1") new=$(realpath "$2") gen=${3:-}
[[ -n $gen ]] && gen=$(realpath "$gen")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
inputs=$work/inputs
mkdir -p "$inputs"

# The netlists: the example, the golden files' sources, the fuzz seeds
# (hostile shapes among them; every SEEDS-th one, default 6) and, with GEN,
# the generated shapes.
cp "$root"/examples/*.sdf "$root"/tests/data/*.sdf "$inputs"/
n=0
for seed in "$root"/fuzz/seeds/*; do
  ((n++ % ${SEEDS:-6} == 0)) && cp "$seed" "$inputs/seed-$(basename "$seed").sdf"
done
if [[ -n $gen ]]; then
  "$gen" 3000 "$inputs/gen-seq.sdf" --seed 7 >/dev/null
  "$gen" 3000 "$inputs/gen-exact.sdf" --seed 8 --exact-case >/dev/null
  "$gen" 3000 "$inputs/gen-real.sdf" --seed 9 --realistic >/dev/null
  "$gen" 3000 "$inputs/gen-varied.sdf" --seed 10 --varied >/dev/null
  "$gen" 5000 "$inputs/gen-varied-big.sdf" --seed 11 --varied --max-number 2000000 >/dev/null
  "$gen" 100000 "$inputs/gen-varied-large.sdf" --seed 12 --varied >/dev/null
fi
for ((seed = 1; seed <= ${RANDOM_NETLISTS:-40}; seed++)); do
  LC_ALL=C awk -v seed="$seed" '
    function below(n) { return int(rand() * n) }
    function high() { h = h == 255 ? 128 : h + 1; return sprintf("%c", h) }
    function byte(  r) {  # a byte of a reference: no comma, CR, LF or NUL
      r = below(20)
      if (r < 2) return (rare && below(100)) ? "x" : high()
      if (r == 2) { r = 1 + below(31); if (r == 10 || r == 13) r = 1; return sprintf("%c", r) }
      if (r == 3) return sprintf("%c", 127)
      return substr("0129ABCHRUYZabchruyz.-_ /+#()", 1 + below(29), 1)  # c, h, y: Czech and Lithuanian rules
    }
    function flip(s,  i, c, t) {  # some ASCII letters in the other case
      t = ""
      for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (below(3) == 0) c = (c == toupper(c)) ? tolower(c) : toupper(c)
        t = t c
      }
      return t
    }
    function line(s) { printf "%s\r\n", s }
    BEGIN {
      # One netlist in two holds only a few non-ASCII references: a large
      # net of ASCII pins and one or two others.
      srand(seed); h = 127; rare = seed % 2
      line("ISIS SCHEMATIC DESCRIPTION FORMAT 8.0"); line("====================================")
      line("Design:   C:\\Cartes\\hasard.DSN"); line("")
      n = 20 + below(400)
      split("R C U D Q J L", prefix, " ")  # and three in Windows-1252: RÉG, µC, ÉCR
      prefix[8] = "R" sprintf("%c", 201) "G"; prefix[9] = sprintf("%c", 181) "C"; prefix[10] = sprintf("%c", 201) "CR"
      for (k = 1; k <= n; k++) {
        do {
          ref = below(4) ? prefix[1 + below(rare && below(60) ? 7 : 10)] : byte() byte()
          ref = ref (1 + below(k * 3))
          for (t = below(5) == 0 ? 1 + below(3) : 0; t > 0; t--) ref = ref byte()
        } while (ref in seen)
        seen[ref] = 1; part[k] = ref
      }
      line("*PARTLIST," n)
      for (k = 1; k <= n; k++) line(part[k] ",X,X,EID=" k ",PACKAGE=" (below(2) ? "RES40" : "DIL14"))
      line("")
      nets = 5 + below(60)
      line("*NETLIST," nets)
      for (m = 1; m <= nets; m++) {
        r = below(10)
        size = r < 6 ? 2 + below(3) : r < 8 ? 5 + below(30) : 100 + below(below(4) ? 400 : 3000)
        line((below(2) ? "N" m : "#" sprintf("%05d", m)) "," size)
        last = ""
        for (p = 1; p <= size; p++) {
          if (last != "" && below(15) == 0) { line(last); continue }  # a pin twice
          ref = part[1 + below(n)]
          if (below(4) == 0) ref = flip(ref)
          pin = below(3) ? 1 + below(40) : substr("AKB12VDDGND", 1 + below(8), 1 + below(3))
          if (below(8) == 0) pin = pin byte()
          last = ref ",PS," pin
          line(last)
        }
        line("")
      }
      line("*GATES,0"); line("")
    }' >"$inputs/random-$seed.sdf"
done
printf 'ISIS;PADS\nRES40;RES400\nDIL*;SO-*\nCAP*;C*\n' >"$work/table.csv"

# A case: a name, then the converter's arguments; INPUT stands for the
# netlist, TABLE for the footprint table. Every case runs on every netlist.
cases=(
  "plain|INPUT"
  "strict|--strict INPUT"
  "stdout|-o - INPUT"
  "quiet|-q INPUT"
  "verbose|-v INPUT"
  "table|--footprints TABLE INPUT"
  "none|--no-footprints INPUT"
  "list|--list-footprints INPUT"
  "stdin|- <INPUT"
)

run() {  # run LOCALE BINARY DIR ARGS...: the run's streams and status in DIR
  local locale=$1 binary=$2 dir=$3
  shift 3
  # Through env: bash itself need not know the locale.
  (cd "$dir" && eval "env LC_ALL=\"$locale\" \"$binary\" $*" >"$dir/.stdout" 2>"$dir/.stderr"; echo $? >"$dir/.status")
}

read -r -a locales <<<"${LOCALES:-fr_FR.UTF-8 en_US.UTF-8 C da_DK cs_CZ lt_LT sv_SE de_DE}"
differ=0 total=0
for input in "$inputs"/*; do
  name=$(basename "$input")
  runs=("${cases[@]/#/${locales[0]}|}")
  for locale in "${locales[@]:1}"; do runs+=("$locale|${cases[0]}"); done
  for run in "${runs[@]}"; do
    locale=${run%%|*} case=${run#*|}
    label=${case%%|*} args=${case#*|}
    for side in old new; do
      dir=$work/$side
      rm -rf "$dir" && mkdir -p "$dir"
      cp "$input" "$dir/$name"
      cp "$work/table.csv" "$dir/table.csv"
      a=${args//INPUT/\"$name\"}
      a=${a//TABLE/table.csv}
      binary=$old
      [[ $side == new ]] && binary=$new
      run "$locale" "$binary" "$dir" "$a"
      sed -i "s|$dir|DIR|g" "$dir/.stdout" "$dir/.stderr"
    done
    total=$((total + 1))
    if ! diff -r "$work/old" "$work/new" >/dev/null; then
      differ=$((differ + 1))
      echo "differs: $label on $name, LC_ALL=$locale"
      diff -r "$work/old" "$work/new" | head -8 | sed 's/^/    /'
    fi
  done
done
echo "$differ of $total cases differ"
((differ == 0))
