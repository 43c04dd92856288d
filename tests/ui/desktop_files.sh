#!/bin/sh
# The desktop entry, icon and file type as the desktop's own tools read them,
# and that the three name each other.
#   desktop_files.sh DESKTOP_DIR
set -u
dir=$1
id=org.korvane.Korvane
entry=$dir/$id.desktop

for tool in desktop-file-validate update-mime-database; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "desktop_files: $tool is missing; skipped" >&2
    exit 77
  fi
done

fail() { echo "desktop_files: $*" >&2; exit 1; }

desktop-file-validate "$entry" || fail "$entry is not valid"
grep -qx "Icon=$id" "$entry" || fail "Icon is not $id"
[ -s "$dir/$id.svg" ] || fail "no icon $id.svg"
grep -qx 'Exec=korvane %f' "$entry" || fail "Exec does not open one file with korvane"
grep -q '^MimeType=.*application/x-isis-sdf;' "$entry" || fail "MimeType lacks application/x-isis-sdf"

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$dir/$id.xml" "$work/mime/packages/"
XDG_DATA_HOME=$work update-mime-database "$work/mime" 2>"$work/errors" || fail "update-mime-database failed"
[ -s "$work/errors" ] && { cat "$work/errors" >&2; fail "the file type does not read cleanly"; }
grep -q '^[0-9]*:application/x-isis-sdf:\*\.sdf$' "$work/mime/globs2" \
  || fail "no *.sdf glob for application/x-isis-sdf"
grep -q 'ISIS SCHEMATIC DESCRIPTION FORMAT' "$work/mime/magic" \
  || fail "no first-line magic for application/x-isis-sdf"
echo "desktop_files: entry, icon and file type agree"
