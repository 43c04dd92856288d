#!/usr/bin/env bash
# The benchmark's realistic netlists, converted with a footprint table that
# renames nothing, give the very bytes they give without a table.
#   footprints_neutral.sh KORVANE_CONVERT GEN_NETLIST
set -euo pipefail
convert=$1 generate=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-footprints.XXXXXX")
trap 'rm -rf "$work"' EXIT
# No user's table from whoever runs the tests.
export XDG_CONFIG_HOME=$work/config
cd "$work"
printf 'ISIS;PADS\r\n# rien encore\r\n' >empty.csv
printf 'NOPE;X\r\nZZ*;Y-*\r\n' >elsewhere.csv
status=0
for args in "20000 --seed 3" "5000 --seed 11 --exact-case"; do
  # shellcheck disable=SC2086
  "$generate" $args >board.sdf
  "$convert" -q --no-footprints board.sdf -o plain.asc 2>/dev/null
  for table in empty.csv elsewhere.csv; do
    "$convert" -q --footprints "$table" board.sdf -o with.asc 2>/dev/null
    cmp plain.asc with.asc || { echo "gen_netlist $args: $table changes the output" >&2; status=1; }
  done
  # The board's own table, found beside the netlist.
  cp empty.csv korvane-empreintes.csv
  "$convert" -q board.sdf 2>/dev/null
  cmp plain.asc board.asc || { echo "gen_netlist $args: the board's empty table changes the output" >&2; status=1; }
  rm korvane-empreintes.csv
done
exit $status
