#!/usr/bin/env bash
# korvane-convert.exe under wine, as a user runs it: the shipped example, the
# worked example and a net only CompareStringA orders so, converted byte for
# byte; names with "é" and a CJK character; messages and exit codes; the
# footprint tables, the user's in %APPDATA%. One wine
# process per run, many files per run. Needs the session scripts/wine.sh makes.
#   convert.sh WINE KORVANE-CONVERT.EXE SOURCE-TREE KORVANE-CTRL-C.EXE
set -euo pipefail
wine=$1 exe=$2 tree=$3 ctrl_c=$4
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
mkdir folder.sdf
# An existing destination with the permissions a new file gets keeps them:
# no execute or group bits from wine's mapping of access lists.
printf 'old\n' >worked.asc
chmod 644 worked.asc

# French user (the session's): every file in one run; the failures do not
# stop the others, and the status says some failed.
rc=0
"$wine" "$exe" demo.sdf worked.sdf order.sdf café.sdf 电路.sdf bad.sdf DEMO.SDF missing.sdf \
  folder.sdf >out 2>err || rc=$?
((rc == 1)) || fail "exit status $rc, expected 1"
same demo.asc "$tree/examples/demo.asc"
same worked.asc "$tree/tests/data/worked.asc"
[[ $(stat -c %a worked.asc) == 644 ]] || fail "worked.asc: mode $(stat -c %a worked.asc)"
same order.asc "$tree/tests/windows/data/order.asc"
same café.asc "$tree/examples/demo.asc"
same 电路.asc "$tree/examples/demo.asc"
# UTF-8 to a pipe or file, "\n" as on Linux (binary mode, no "\r").
cat >out.expected <<'END'
demo.sdf → demo.asc (9 composants, 7 nets, 1 avertissement)
worked.sdf → worked.asc (3 composants, 2 nets, 7 avertissements)
order.sdf → order.asc (1 composant, 1 net, 6 avertissements)
café.sdf → café.asc (9 composants, 7 nets, 1 avertissement)
电路.sdf → 电路.asc (9 composants, 7 nets, 1 avertissement)
END
same out out.expected
# The Linux converter's words, to the letter: the netlists' warnings, then
# the failures; DEMO.SDF is demo.sdf, as names ignore case, and its
# destination is taken.
cat >err.expected <<'END'
demo.sdf:51: attention : « u1 » n'est pas dans la liste des composants (« U1 » y est)
worked.sdf:14: attention : le net « GND » annonce 40 enregistrements, 14 ont été lus
worked.sdf:15: attention : « U10 » n'est pas dans la liste des composants
worked.sdf:16: attention : « U11 » n'est pas dans la liste des composants
worked.sdf:17: attention : « U12 » n'est pas dans la liste des composants
worked.sdf:18: attention : « U13 » n'est pas dans la liste des composants
worked.sdf:19: attention : « U14 » n'est pas dans la liste des composants
worked.sdf:20: attention : 9 autres broches citent un composant absent de la liste des composants
order.sdf:8: attention : « R10 » n'est pas dans la liste des composants
order.sdf:9: attention : « u2 » n'est pas dans la liste des composants
order.sdf:10: attention : « U2 » n'est pas dans la liste des composants
order.sdf:11: attention : « a-b » n'est pas dans la liste des composants
order.sdf:12: attention : « ab » n'est pas dans la liste des composants
order.sdf:13: attention : 6 autres broches citent un composant absent de la liste des composants
café.sdf:51: attention : « u1 » n'est pas dans la liste des composants (« U1 » y est)
电路.sdf:51: attention : « u1 » n'est pas dans la liste des composants (« U1 » y est)
bad.sdf: erreur : fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS
DEMO.SDF: erreur : « DEMO.asc » est déjà la destination de « demo.sdf »
missing.sdf: erreur : impossible d'ouvrir le fichier source : fichier ou dossier introuvable
folder.sdf: erreur : la source est un dossier
END
same err err.expected
names=$(ls | grep -v -e '^out' -e '^err' -e '^piped' | sort | tr '\n' ' ')
expected=$(printf '%s\n' bad.sdf café.asc café.sdf demo.asc demo.sdf folder.sdf order.asc \
  order.sdf worked.asc worked.sdf 电路.asc 电路.sdf | sort | tr '\n' ' ')
[[ $names == "$expected" ]] || fail "files left: $names"

# English user, quiet: the same order, nothing printed but the warnings.
rm order.asc
rc=0
LANG=en_US.UTF-8 "$wine" "$exe" --quiet order.sdf >out 2>err || rc=$?
((rc == 0)) || fail "quiet run: exit status $rc"
same order.asc "$tree/tests/windows/data/order.asc"
grep '^order\.sdf:' err.expected >err.order
[[ ! -s out ]] || fail "quiet run printed: $(cat out)"
same err err.order

# Standard input to standard output ("-"): the netlist's bytes as they are,
# CR LF ends and all, nothing translated on the way.
rc=0
"$wine" "$exe" - <order.sdf >piped 2>err || rc=$?
((rc == 0)) || fail "standard streams: exit status $rc"
same piped "$tree/tests/windows/data/order.asc"

# Standard input redirected from a file is that file: it is never its own
# destination, and nothing is touched.
cp demo.sdf same.sdf
rc=0
"$wine" "$exe" - -o same.sdf <same.sdf >out 2>err || rc=$?
((rc == 1)) || fail "standard input as the destination: exit status $rc"
same same.sdf demo.sdf
grep -q '^(entrée standard): erreur : « (entrée standard) » et « same.sdf » sont le même fichier$' err ||
  fail "standard input as the destination: $(cat err)"

# A destination that is the converter's own standard output is written as
# that stream: a log the shell appends to keeps what it had.
printf 'before\n' >log
rc=0
"$wine" "$exe" order.sdf -o log >>log 2>err || rc=$?
((rc == 0)) || fail "standard output as the destination: exit status $rc"
{ printf 'before\n'; cat "$tree/tests/windows/data/order.asc"; } >log.expected
same log log.expected

# A name's control bytes are escaped: the message stays one line.
rc=0
"$wine" "$exe" $'no\tne\x1b[31m.sdf' >out 2>err || rc=$?
((rc == 1)) || fail "control bytes in a name: exit status $rc"
[[ $(cat err) == 'no\tne\x1b[31m.sdf: erreur : impossible d'"'"'ouvrir le fichier source : nom de fichier incorrect' ]] ||
  fail "control bytes in a name: $(cat err)"

# Patterns, typed in cmd, which leaves them to the program: expanded as a
# Unix shell would, sorted, letter case aside; a pattern that matches nothing
# fails on its own line, naming itself; a name with brackets that exists is
# that name; a quoted pattern is a name, whose folder holds no table (the
# source's error is told, not the table's). One row a line: the command after
# "korvane-convert -q ", the exit status, the files converted, stderr. Each
# runs from a batch file, as typed, with no shell of this side to quote it.
mkdir patterns
winexe=$("$wine" winepath.exe -w "$exe" | tr -d '\r')
pushd patterns >/dev/null
  mkdir cartes cartes2 vide
  for name in a1.sdf B2.SDF a10.sdf notes.txt '[v2]carte.sdf' cartes/x.sdf cartes/y.sdf cartes2/z.sdf; do
    cp "$tree/tests/data/clean.sdf" "$name"
  done
  while IFS='|' read -r command want_rc want_asc want_err; do
    find . -name '*.asc' -delete
    printf '@%s -q %s\r\n' "$winexe" "$command" >run.bat
    rc=0
    "$wine" cmd.exe /c run.bat >out 2>err || rc=$?
    asc=$(find . -name '*.asc' | sed 's#^\./##' | LC_ALL=C sort | tr '\n' ' ')
    [[ $rc == "$want_rc" ]] || fail "$command: exit status $rc, expected $want_rc"
    [[ $asc == "$want_asc" ]] || fail "$command: converted « $asc », expected « $want_asc »"
    [[ $(tr -d '\r' <err) == "$want_err" ]] || fail "$command: stderr « $(cat err) »"
  done <<'END'
*.sdf|0|B2.asc [v2]carte.asc a1.asc a10.asc |
a?.sdf|0|a1.asc |
cartes\*.sdf|0|cartes/x.asc cartes/y.asc |
cartes*\*.sdf|0|cartes/x.asc cartes/y.asc cartes2/z.asc |
*.xyz a1.sdf|1|a1.asc |*.xyz: erreur : aucun fichier ne correspond à ce motif
vide\*.sdf|1||vide\*.sdf: erreur : aucun fichier ne correspond à ce motif
[v2]carte.sdf|0|[v2]carte.asc |
"a?.sdf"|1||a?.sdf: erreur : impossible d'ouvrir le fichier source : nom de fichier incorrect
"cartes*\x.sdf"|1||cartes*\x.sdf: erreur : impossible d'ouvrir le fichier source : nom de fichier incorrect
END
popd >/dev/null

# A usage error: status 2 and the usage on stderr.
rc=0
"$wine" "$exe" --bogus >out 2>err || rc=$?
((rc == 2)) || fail "usage error: exit status $rc"
[[ $(sed -n 1p err) == "korvane-convert : option inconnue « --bogus »" ]] ||
  fail "usage error: $(sed -n 1p err)"
[[ ! -s out ]] || fail "usage error printed on stdout"

# Footprint tables: the board's beside the netlist, and the user's in
# %APPDATA%\Korvane, where wine's session has it; for one ISIS name the
# board's rule wins, the user's others apply.
appdata=$("$wine" cmd.exe /c 'echo %APPDATA%' | tr -d '\r')
user_dir=$("$wine" winepath.exe -u "$appdata\\Korvane" | tr -d '\r')
mkdir -p "$user_dir" tables
printf 'ISIS;PADS\r\nDIL14;SOIC-14\r\nELEC-RAD*;CAPPR-*\r\n' >"$user_dir/empreintes.csv"
printf 'DIL14;DIP-14\r\n' >tables/korvane-empreintes.csv
cp demo.sdf tables/demo.sdf
rc=0
"$wine" "$exe" tables/demo.sdf >out 2>err || rc=$?
((rc == 0)) || fail "footprint tables: exit status $rc"
sed -e 's/@DIP14/@DIP-14/' -e 's/@ELEC-RAD10/@CAPPR-10/' "$tree/examples/demo.asc" >demo-tables.asc
same tables/demo.asc demo-tables.asc
printf '%s\n' "tables/demo.sdf → tables/demo.asc (9 composants, 7 nets, 1 avertissement, 2 empreintes renommées par tables/korvane-empreintes.csv et $appdata\\Korvane\\empreintes.csv)" >out.expected
same out out.expected
# A bad row of the user's table: named, and nothing written.
printf 'ISIS;PADS\r\nDIL14;SOIC 14\r\n' >"$user_dir/empreintes.csv"
rm tables/demo.asc
rc=0
"$wine" "$exe" tables/demo.sdf >out 2>err || rc=$?
((rc == 1)) || fail "bad footprint table: exit status $rc"
[[ ! -e tables/demo.asc ]] || fail "bad footprint table: tables/demo.asc written"
grep -Fq "$appdata\\Korvane\\empreintes.csv:2: erreur : le nom PADS « SOIC 14 » contient une espace" err ||
  fail "bad footprint table: $(cat err)"
# The user's table there but unusable (a folder): the conversion fails with
# the words --footprints gives, naming it; nothing is written.
rm "$user_dir/empreintes.csv"
mkdir "$user_dir/empreintes.csv"
rc=0
"$wine" "$exe" tables/demo.sdf >out 2>err || rc=$?
((rc == 1)) || fail "unusable user's table: exit status $rc"
[[ ! -e tables/demo.asc ]] || fail "unusable user's table: tables/demo.asc written"
grep -Fxq "$appdata\Korvane\empreintes.csv: erreur : la table d'empreintes est un dossier" err ||
  fail "unusable user's table: $(cat err)"
rm -r "$user_dir"
# The board's table a dangling link (a share not mounted): the same.
ln -s /nonexistent/share/t.csv tables/korvane-empreintes.csv -f
rc=0
"$wine" "$exe" tables/demo.sdf >out 2>err || rc=$?
((rc == 1)) || fail "dangling board's table: exit status $rc"
grep -q "^tables/korvane-empreintes.csv: erreur : " err || fail "dangling board's table: $(cat err)"
rm tables/korvane-empreintes.csv
# A relative %APPDATA% names no folder: ignored, as a relative HOME is.
mkdir -p rel/Korvane
printf 'DIL14;WRONG\r\n' >rel/Korvane/empreintes.csv
rc=0
# (wine sets %APPDATA% itself at start-up: cmd.exe sets it for the child;
# the program's path has no blank.)
exe_w=$("$wine" winepath.exe -w "$exe" | tr -d '\r')
"$wine" cmd.exe /c "set APPDATA=rel&& $exe_w -q tables\\demo.sdf" >out 2>err || rc=$?
((rc == 0)) || fail "relative APPDATA: exit status $rc: $(cat err)"
same tables/demo.asc "$tree/examples/demo.asc"

# A destination that is another source of the command, through a link, is
# refused before anything is written.
cp demo.sdf src-a.sdf
cp demo.sdf src-b.sdf
ln -s src-b.sdf src-a.asc
rc=0
"$wine" "$exe" -q src-a.sdf src-b.sdf >out 2>err || rc=$?
((rc == 1)) || fail "destination that is a source: exit status $rc"
same src-b.sdf demo.sdf
grep -Fxq "src-a.sdf: erreur : « src-b.sdf » et « src-a.asc » sont le même fichier" err ||
  fail "destination that is a source: $(cat err)"

# Ctrl-C while the converter reads its netlist: a status that is not 0, as
# Windows gives (wine's own handler ended with 0, which a script reads as
# success), and the old destination whole, no temporary beside it.
mkdir interrupted
printf 'ancien\r\n' >interrupted/out.asc
exe_w=$("$wine" winepath.exe -w "$exe" | tr -d '\r')
(cd interrupted && "$wine" "$ctrl_c" 500 "\"$exe_w\" - -o out.asc" </dev/null >/dev/null 2>err) ||
  fail "Ctrl-C: $(cat interrupted/err)"
[[ $(cat interrupted/ctrl-c-status.txt 2>/dev/null | tr -d '\r') == 0xC000013A ]] ||
  fail "Ctrl-C: exit status $(cat interrupted/ctrl-c-status.txt 2>/dev/null), expected 0xC000013A"
[[ $(cat interrupted/out.asc) == $'ancien\r' ]] || fail "Ctrl-C: out.asc changed"
[[ $(ls -A interrupted | LC_ALL=C sort | tr '\n' ' ') == "ctrl-c-status.txt err out.asc " ]] ||
  fail "Ctrl-C left: $(ls -A interrupted)"

# --footprints twice is a usage error.
rc=0
"$wine" "$exe" --footprints a.csv --footprints b.csv demo.sdf >out 2>err || rc=$?
((rc == 2)) || fail "--footprints twice: exit status $rc"

exit $status
