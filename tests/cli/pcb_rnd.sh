#!/usr/bin/env bash
# What korvane-convert writes, read back by a PADS netlist reader: pcb-rnd
# (LoadPadsNetFrom, then SaveTedax). A netlist converted without a warning
# must come back with exactly the source's connections; one the converter
# warns about (a blank and a dot in references) comes back with others, which
# is what the warnings say.
#
#   pcb_rnd.sh KORVANE_CONVERT GEN_NETLIST DATA_DIR
#
# Exits 77 (skipped) where pcb-rnd or its PADS netlist import is missing.
set -euo pipefail
convert=$1 generate=$2 data=$3

if ! command -v pcb-rnd >/dev/null; then
  echo "pcb-rnd is not installed (Debian: pcb-rnd-core pcb-rnd-import-net pcb-rnd-io-standard): skipped"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-pcb-rnd.XXXXXX")
trap 'rm -rf "$work"' EXIT
# pcb-rnd keeps its settings under $HOME.
export HOME=$work/home
mkdir -p "$HOME"

# The connections of an SDF netlist, "NET REF-PIN" a line, from its net list:
# a header, then records up to an empty line; a record with one comma (a
# terminal) connects nothing. Read here on its own, not with the converter's
# code. A pin listed twice in a net is one connection. pcb-rnd names a
# terminal "REF-PIN" and splits that name at its first "-" when it writes it
# out (C12-A pin 1 comes back as C12 pin A-1): both sides are compared as
# that one name.
sdf_connections() {
  awk '{ sub(/\r$/, "") }
       /^\*NETLIST/ { inNets = 1; header = 1; next }
       !inNets { next }
       header { if (index($0, "*")) exit; name = substr($0, 1, index($0, ",") - 1); header = 0; next }
       $0 == "" { header = 1; next }
       { comma = index($0, ","); rest = substr($0, comma + 1); second = index(rest, ",")
         if (second) print name " " substr($0, 1, comma - 1) "-" substr(rest, second + 1) }' "$1" | sort -u
}

# The connections pcb-rnd reads from a PADS netlist, in the same form.
pcb_rnd_connections() {
  printf 'LoadPadsNetFrom(%s)\nSaveTedax(netlist, %s)\n' "$1" "$work/read.tdx" |
    pcb-rnd --gui batch >"$work/pcb-rnd.log" 2>&1 || true
  if [[ ! -s $work/read.tdx ]]; then
    if grep -qi 'LoadPadsNetFrom' "$work/pcb-rnd.log"; then
      echo "pcb-rnd has no PADS netlist import (Debian: pcb-rnd-import-net): skipped"
      exit 77
    fi
    echo "pcb-rnd wrote no netlist:" >&2
    cat "$work/pcb-rnd.log" >&2
    exit 1
  fi
  sed -n 's/^ conn \([^ ]*\) \([^ ]*\) /\1 \2-/p' "$work/read.tdx" | sort -u
  rm -f "$work/read.tdx"
}

failures=0
# check FILE.sdf clean|warned
check() {
  local sdf=$1 expect=$2 asc=${1%.sdf}.asc warnings
  "$convert" "$sdf" 2>"$work/stderr" >/dev/null
  warnings=$(grep -c ': attention : ' "$work/stderr" || true)
  sdf_connections "$sdf" >"$work/sdf.conn"
  pcb_rnd_connections "$asc" >"$work/read.conn"
  local count
  count=$(wc -l <"$work/sdf.conn")
  if [[ $expect == clean ]]; then
    if ((warnings != 0)); then
      echo "FAIL $(basename "$sdf"): $warnings warnings, none expected"; cat "$work/stderr"; ((++failures))
    elif ! diff -u "$work/sdf.conn" "$work/read.conn" >"$work/diff"; then
      echo "FAIL $(basename "$sdf"): pcb-rnd reads other connections"; head -20 "$work/diff"; ((++failures))
    else
      echo "ok   $(basename "$sdf"): no warning, pcb-rnd reads the same $count connections"
    fi
  else
    if ((warnings == 0)); then
      echo "FAIL $(basename "$sdf"): no warning"; ((++failures))
    elif diff -q "$work/sdf.conn" "$work/read.conn" >/dev/null; then
      echo "FAIL $(basename "$sdf"): warned, yet pcb-rnd reads the same connections"; ((++failures))
    else
      echo "ok   $(basename "$sdf"): $warnings warnings, and pcb-rnd reads other connections than the source's"
    fi
  fi
}

cp "$data/clean.sdf" "$work/clean.sdf"
check "$work/clean.sdf" clean

# Two thousand parts, nets of 2 to 20 pins, supplies of thousands, labels.
"$generate" 2000 "$work/generated.sdf" --exact-case
check "$work/generated.sdf" clean

# Boards as the schematic tool writes them: power nets with properties and
# terminals, labels, terminals named otherwise than their net, quoted fields;
# by hand, and generated with references in any order.
for board in isis-alim isis-capteur; do
  cp "$data/$board.sdf" "$work/$board.sdf"
  check "$work/$board.sdf" clean
done
"$generate" 2000 "$work/realistic.sdf" --realistic
check "$work/realistic.sdf" clean

# Net names a reader cuts at a blank ("TR IG" reads as "TR") or skips (none).
printf '%s\r\n' '*PARTLIST,2' 'R1,1k,1k,PACKAGE=RES40' 'U1,74HC00,74HC00,PACKAGE=DIL14' '' '*NETLIST,2' \
  'TR IG,2' 'R1,PS,1' 'U1,IP,1' '' ',2' 'R1,PS,2' 'U1,IP,2' '' '*GATES,0' >"$work/names.sdf"
check "$work/names.sdf" warned

# "R 1" reads as part "1"; U1.A pin 3 and U1 pin A.3 both read as U1 pin A.3.
printf '%s\r\n' '*PARTLIST,3' 'R 1,1k,1k,PACKAGE=RES40' 'U1.A,x,x,PACKAGE=SO8' \
  'U1,74HC00,74HC00,PACKAGE=DIL14' '' '*NETLIST,2' 'A,2' 'R 1,PS,1' 'U1.A,PS,3' '' 'B,1' 'U1,PS,A.3' '' \
  >"$work/misread.sdf"
check "$work/misread.sdf" warned

exit $((failures != 0))
