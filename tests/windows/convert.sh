#!/usr/bin/env bash
# korvane-convert.exe under wine, as a user runs it: the shipped example, the
# worked example and a net only CompareStringA orders so, converted byte for
# byte; names with "é" and a CJK character; messages and exit codes. One wine
# process per run, many files per run. Needs the session scripts/wine.sh makes.
#   convert.sh WINE KORVANE-CONVERT.EXE SOURCE-TREE
set -euo pipefail
wine=$1 exe=$2 tree=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

cp "$tree/examples/demo.sdf" demo.sdf
cp "$tree/tests/data/worked.sdf" worked.sdf
cp "$tree/tests/windows/data/order.sdf" order.sdf
cp demo.sdf café.sdf
cp demo.sdf 电路.sdf
printf 'junk\n' >bad.sdf
# An existing destination with the permissions a new file gets keeps them:
# no execute or group bits from wine's mapping of access lists.
printf 'old\n' >worked.asc
chmod 644 worked.asc

# French user (the session's): every file in one run; the failures do not
# stop the others, and the status says some failed.
rc=0
"$wine" "$exe" demo.sdf worked.sdf order.sdf café.sdf 电路.sdf bad.sdf DEMO.SDF missing.sdf \
  >out 2>err || rc=$?
((rc == 1)) || fail "exit status $rc, expected 1"
same demo.asc "$tree/examples/demo.asc"
same worked.asc "$tree/tests/data/worked.asc"
[[ $(stat -c %a worked.asc) == 644 ]] || fail "worked.asc: mode $(stat -c %a worked.asc)"
same order.asc "$tree/tests/windows/data/order.asc"
same café.asc "$tree/examples/demo.asc"
same 电路.asc "$tree/examples/demo.asc"
# UTF-8 to a pipe or file, "\n" as on Linux (binary mode, no "\r").
cat >out.expected <<'END'
demo.sdf → demo.asc (9 composants, 7 nets)
worked.sdf → worked.asc (3 composants, 2 nets)
order.sdf → order.asc (1 composants, 1 nets)
café.sdf → café.asc (9 composants, 7 nets)
电路.sdf → 电路.asc (9 composants, 7 nets)
END
same out out.expected
[[ $(sed -n 1p err) == "bad.sdf:2: Bad file type : aucune ligne « *PARTLIST »" ]] ||
  fail "bad.sdf: $(sed -n 1p err)"
# Names ignore case: DEMO.SDF is demo.sdf, whose destination is taken.
[[ $(sed -n 2p err) == "DEMO.SDF: « DEMO.asc » est déjà la destination de « demo.sdf »" ]] ||
  fail "DEMO.SDF: $(sed -n 2p err)"
# The rest is the system's own text for a missing file.
[[ $(sed -n 3p err) == "missing.sdf: impossible d'ouvrir le fichier source : "?* ]] ||
  fail "missing.sdf: $(sed -n 3p err)"
(($(wc -l <err) == 3)) || fail "stderr: $(cat err)"
names=$(ls | grep -v -e '^out' -e '^err' | sort | tr '\n' ' ')
expected=$(printf '%s\n' bad.sdf café.asc café.sdf demo.asc demo.sdf order.asc order.sdf \
  worked.asc worked.sdf 电路.asc 电路.sdf | sort | tr '\n' ' ')
[[ $names == "$expected" ]] || fail "files left: $names"

# English user, quiet: the same order, nothing printed.
rm order.asc
rc=0
LANG=en_US.UTF-8 "$wine" "$exe" --quiet order.sdf >out 2>err || rc=$?
((rc == 0)) || fail "quiet run: exit status $rc"
same order.asc "$tree/tests/windows/data/order.asc"
[[ ! -s out && ! -s err ]] || fail "quiet run printed: $(cat out err)"

# A usage error: status 2 and the usage on stderr.
rc=0
"$wine" "$exe" --bogus >out 2>err || rc=$?
((rc == 2)) || fail "usage error: exit status $rc"
[[ $(sed -n 1p err) == "korvane-convert : option inconnue « --bogus »" ]] ||
  fail "usage error: $(sed -n 1p err)"
[[ ! -s out ]] || fail "usage error printed on stdout"

exit $status
