#!/usr/bin/env bash
# Two builds of korvane-convert side by side over one table of cases: for a
# change that must not change behaviour (a refactoring of the file layer, of
# the texts), each case's standard output, standard error, exit status and
# the folder it ran in afterwards (names, modes, bytes) must be the same.
#
#   compare_converters.sh BEFORE AFTER TREE
#
# BEFORE and AFTER are commands, split on blanks, so that the Windows builds
# compare under wine: "$wine before.exe". TREE is the source tree (examples).
# Prints one line per case that differs and the count; exits 1 when any does.
set -uo pipefail
read -r -a before <<<"$1"
read -r -a after <<<"$2"
tree=$3
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

demo="$tree/examples/demo.sdf"
big=$(mktemp -p "$work")
{ echo '*PARTLIST'; for ((k = 0; k < 3000; k++)); do echo "R$k,RES,1k,PACKAGE=RES40"; done
  echo; echo '*NETLIST'; for ((k = 0; k < 3000; k++)); do echo "N$k,1"; echo "R$k,PS,1"; echo; done; } >"$big"
long=$(printf 'n%.0s' {1..200})
bigtable=$(mktemp -p "$work")
head -c 17000000 /dev/zero | tr '\0' 'a' >"$bigtable"

# name | setup (shell, run in the case's folder) | arguments (shell words);
# no "|" inside a field.
cases=(
  "plain|cp \"$demo\" a.sdf|a.sdf"
  "replace|cp \"$demo\" a.sdf; echo old >a.asc|a.sdf"
  "quiet strict|cp \"$demo\" a.sdf|-q --strict a.sdf"
  "verbose bad|printf 'x\n' >a.sdf|-v a.sdf"
  "many|cp \"$demo\" a.sdf; cp \"$big\" b.sdf; printf '' >c.sdf|a.sdf b.sdf c.sdf"
  "missing source||missing.sdf"
  "folder source|mkdir d.sdf|d.sdf"
  "fifo source|mkfifo f.sdf|f.sdf"
  "device source||/dev/null"
  "unreadable source|cp \"$demo\" a.sdf; chmod 000 a.sdf|a.sdf"
  "source is destination|cp \"$demo\" a.sdf|a.sdf -o a.sdf"
  "source through a link|cp \"$demo\" a.sdf; ln -s a.sdf l.asc|a.sdf -o l.asc"
  "same destination twice|cp \"$demo\" a.sdf; mkdir s; cp \"$demo\" s/a.sdf|a.sdf -o x.asc"
  "two spellings of one destination|cp \"$demo\" a.sdf; cp \"$demo\" b.sdf; ln -s a.asc b.asc|a.sdf b.sdf"
  "destination link|cp \"$demo\" a.sdf; echo old >t.asc; ln -s t.asc a.asc|a.sdf"
  "dangling destination link|cp \"$demo\" a.sdf; ln -s nowhere.asc a.asc|a.sdf"
  "destination link loop|cp \"$demo\" a.sdf; ln -s a.asc a.asc|a.sdf"
  "destination folder|cp \"$demo\" a.sdf; mkdir a.asc|a.sdf"
  "destination fifo|cp \"$demo\" a.sdf; mkfifo a.asc|a.sdf"
  "destination device|cp \"$demo\" a.sdf|a.sdf -o /dev/null"
  "read-only destination|cp \"$demo\" a.sdf; echo old >a.asc; chmod 444 a.asc|a.sdf"
  "mode kept|cp \"$demo\" a.sdf; echo old >a.asc; chmod 640 a.asc|a.sdf"
  "mode 666 kept|cp \"$demo\" a.sdf; echo old >a.asc; chmod 666 a.asc|a.sdf"
  "missing folder|cp \"$demo\" a.sdf|a.sdf -o nofolder/a.asc"
  "destination under a file|cp \"$demo\" a.sdf; echo x >f|a.sdf -o f/a.asc"
  "hard link|cp \"$demo\" a.sdf; echo old >a.asc; ln a.asc b.asc|a.sdf"
  "long name|cp \"$demo\" $long.sdf|$long.sdf"
  "too long name|cp \"$demo\" a.sdf|a.sdf -o $long$long.asc"
  "accented name|cp \"$demo\" café.sdf|café.sdf"
  "stdin to stdout|cp \"$demo\" a.sdf|- <a.sdf"
  "stdin to file|cp \"$demo\" a.sdf|- -o x.asc <a.sdf"
  "file to stdout|cp \"$demo\" a.sdf|a.sdf -o -"
  "stdin twice|cp \"$demo\" a.sdf|-q - - <a.sdf"
  "table beside|cp \"$demo\" a.sdf; printf 'ISIS;PADS\nRES40;RES400\nDIL08;SO8\n' >korvane-empreintes.csv|a.sdf"
  "table named|cp \"$demo\" a.sdf; printf 'RES40;R4\n' >t.csv|--footprints t.csv a.sdf"
  "table missing|cp \"$demo\" a.sdf|--footprints t.csv a.sdf"
  "table folder|cp \"$demo\" a.sdf; mkdir t.csv|--footprints t.csv a.sdf"
  "table fifo|cp \"$demo\" a.sdf; mkfifo t.csv|--footprints t.csv a.sdf"
  "table device|cp \"$demo\" a.sdf|--footprints /dev/null a.sdf"
  "table unreadable|cp \"$demo\" a.sdf; echo 'A;B' >t.csv; chmod 000 t.csv|--footprints t.csv a.sdf"
  "table bad row|cp \"$demo\" a.sdf; printf 'A;B;C\n' >korvane-empreintes.csv|a.sdf"
  "table utf-16|cp \"$demo\" a.sdf; printf '\xff\xfeA\0;\0B\0' >t.csv|--footprints t.csv a.sdf"
  "table too big|cp \"$demo\" a.sdf; cp \"$bigtable\" t.csv|--footprints t.csv a.sdf"
  "table utf-8 accents|cp \"$demo\" a.sdf; printf 'RES40;RÉS400\n' >t.csv|--footprints t.csv a.sdf"
  "user table|cp \"$demo\" a.sdf; mkdir -p cfg/korvane; printf 'RES40;U\n' >cfg/korvane/empreintes.csv; export XDG_CONFIG_HOME=\$PWD/cfg|a.sdf"
  "list footprints|cp \"$demo\" a.sdf; printf 'RES40;R4\n' >korvane-empreintes.csv|--list-footprints a.sdf"
  "list footprints no table|cp \"$demo\" a.sdf|--no-footprints --list-footprints a.sdf"
  "list footprints missing||--list-footprints missing.sdf"
  "usage: nothing||"
  "usage: unknown option||--frob a.sdf"
  "usage: -o twice sources|cp \"$demo\" a.sdf|-o x.asc a.sdf a.sdf"
  "usage: footprints and none||--footprints t --no-footprints a.sdf"
  "help||--help"
  "version||--version"
  "stdout full|cp \"$demo\" a.sdf|a.sdf >/dev/full"
  "netlist to full stdout|cp \"$demo\" a.sdf|a.sdf -o - >/dev/full"
  "stdout closed|cp \"$demo\" a.sdf|a.sdf >&-"
)

# Runs one case with one build; leaves out, err, status and a listing of the
# folder in $dir/../result.
run_case() {
  local dir=$1 setup=$2 args=$3
  shift 3
  local command=("$@")
  mkdir -p "$dir/run"
  (
    cd "$dir/run" || exit 99
    eval "$setup"
    eval "\"\${command[@]}\" $args" >"$dir/out" 2>"$dir/err"
    echo $? >"$dir/status"
  ) 2>/dev/null || true
  (cd "$dir/run" && find . -mindepth 1 -printf '%y %m %p\n' | sort &&
     find . -type f -readable -exec sha1sum {} + 2>/dev/null | sort -k2) >"$dir/files"
}

differ=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name setup args <<<"$entry"
  one="$work/$differ-$RANDOM"
  run_case "$one/before" "$setup" "$args" "${before[@]}"
  run_case "$one/after" "$setup" "$args" "${after[@]}"
  for part in out err status files; do
    if ! cmp -s "$one/before/$part" "$one/after/$part"; then
      echo "DIFFERS: $name ($part)"
      diff <(head -c 2000 "$one/before/$part") <(head -c 2000 "$one/after/$part") | head -8
      differ=$((differ + 1))
      break
    fi
  done
  chmod -R u+rwx "$one" 2>/dev/null
  rm -rf "$one"
done
echo "${#cases[@]} cases, $differ differ"
((differ == 0))
