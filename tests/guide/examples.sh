#!/bin/bash
# Runs the guide's examples, as a test suite runs a document's examples: each
# fenced block marked "console" is a session, its lines "> COMMAND" commands
# and the lines under each what the converter must print (standard output
# and error together). Each block runs in a fresh folder holding the
# examples' common files (EXAMPLES/commun) and, for a block marked
# {.console exemple="NAME"}, those of EXAMPLES/NAME too. A block whose
# output differs from the converter's fails the run, with its line in the
# guide and the difference.
#   examples.sh GUIDE.md EXAMPLES KORVANE-CONVERT
set -u
guide=$1
examples=$2
converter=$3

[[ -f $guide && -d $examples/commun && -x $converter ]] || {
  echo "examples: usage: examples.sh GUIDE.md EXAMPLES KORVANE-CONVERT" >&2
  exit 2
}
bindir=$(cd "$(dirname "$converter")" && pwd)

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

blocks=0 failures=0

# run_block FIRST-LINE NAME: runs the session gathered in $work/block.
run_block() {
  local first=$1 name=$2 dir=$work/run line
  rm -rf "$dir" && mkdir "$dir"
  cp -R "$examples/commun/." "$dir/"
  if [[ -n $name ]]; then
    if [[ ! -d $examples/$name ]]; then
      echo "$guide:$first: no folder $examples/$name for this example" >&2
      failures=$((failures + 1))
      return
    fi
    cp -R "$examples/$name/." "$dir/"
  fi
  : >"$work/actual"
  while IFS= read -r line; do
    [[ $line == '> '* ]] || continue
    printf '%s\n' "$line" >>"$work/actual"
    (cd "$dir" && env PATH="$bindir:$PATH" LC_ALL=C.UTF-8 HOME="$dir" \
       XDG_CONFIG_HOME="$dir/.config" sh -c "${line#> }" >>"$work/actual" 2>&1)
  done <"$work/block"
  if ! diff -u --label "guide (line $first)" --label "korvane-convert" \
       "$work/block" "$work/actual" >"$work/diff"; then
    echo "$guide:$first: the example's output differs from the converter's:" >&2
    cat "$work/diff" >&2
    failures=$((failures + 1))
  fi
  blocks=$((blocks + 1))
}

number=0 inside=0 first=0 name=
while IFS= read -r line || [[ -n $line ]]; do
  number=$((number + 1))
  if ((inside)); then
    if [[ $line == '```' ]]; then
      inside=0
      run_block "$first" "$name"
    else
      printf '%s\n' "$line" >>"$work/block"
    fi
  elif [[ $line == '```console' ]]; then
    inside=1 first=$number name=
    : >"$work/block"
  elif [[ $line =~ ^'```{.console exemple="'([A-Za-z0-9_-]+)'"}'$ ]]; then
    inside=1 first=$number name=${BASH_REMATCH[1]}
    : >"$work/block"
  fi
done <"$guide"

if ((inside)); then
  echo "$guide:$first: the example is never closed" >&2
  exit 1
fi
if ((blocks == 0)); then
  echo "examples: no example found in $guide" >&2
  exit 1
fi
echo "examples: $blocks examples, $failures differ"
((failures == 0))
