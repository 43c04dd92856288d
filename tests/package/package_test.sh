#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack, unpacks it into a
# scratch root and checks it as a user would meet it: its files, its control
# fields, the unpacked converter on the example netlist, the metadata, and
# lintian (errors fail; warnings are printed).
#   package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cpack=$1
build=$2
source=$3
version=$4

fail() { echo "package_test: $*" >&2; exit 1; }

for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate \
            update-mime-database xdg-mime mimetype gio; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is missing (scripts/deps.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
arch=$(dpkg --print-architecture)

# Into a folder of our own, so that a package left in the build tree by hand
# can never be the one tested.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/korvane_${version}_${arch}.deb
[[ -f $deb ]] || { ls -l "$work/out" >&2; fail "no korvane_${version}_${arch}.deb"; }
debs=("$work"/out/*.deb)
((${#debs[@]} == 1)) || fail "cpack made ${#debs[@]} packages, not one"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == korvane ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == electronics ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) == *@* ]] || fail "Maintainer is '$(field Maintainer)'"
depends=$(field Depends)
echo "package_test: Depends: $depends"
# Every name as a whole item of the list, so that a prefix cannot pass.
for want in qt6-qpa-plugins qt6-translations-l10n 'libicu[0-9]+' 'libqt6widgets6' 'libc6' 'libstdc\+\+6'; do
  grep -Eq "(^|, )${want}( \(|,|$)" <<<"$depends" || fail "Depends lacks $want"
done
[[ $(field Recommends) == libc-l10n ]] || fail "Recommends is '$(field Recommends)', not libc-l10n"

# Every file a user relies on, and nothing outside /usr.
dpkg-deb -c "$deb" >"$work/contents"
if awk '{print $6}' "$work/contents" | grep -v '^\./usr/' | grep -vx '\./'; then
  fail "files outside /usr (above)"
fi
root=$work/root
dpkg-deb -x "$deb" "$root"
for file in \
  usr/bin/korvane \
  usr/bin/korvane-convert \
  usr/share/applications/org.korvane.Korvane.desktop \
  usr/share/icons/hicolor/scalable/apps/org.korvane.Korvane.svg \
  usr/share/mime/packages/org.korvane.Korvane.xml \
  usr/share/metainfo/org.korvane.Korvane.metainfo.xml \
  usr/share/man/man1/korvane.1.gz \
  usr/share/man/man1/korvane-convert.1.gz \
  usr/share/doc/korvane/copyright \
  usr/share/doc/korvane/changelog.gz \
  usr/share/doc/korvane/guide-korvane.html; do
  [[ -f $root/$file ]] || fail "the package lacks /$file"
done
for program in korvane korvane-convert; do
  [[ -x $root/usr/bin/$program ]] || fail "/usr/bin/$program is not executable"
done
# The desktop files as the source tree has them, not a stale copy.
for file in applications/org.korvane.Korvane.desktop \
            icons/hicolor/scalable/apps/org.korvane.Korvane.svg \
            mime/packages/org.korvane.Korvane.xml; do
  cmp "$root/usr/share/$file" "$source/ui/desktop/${file##*/}" ||
    fail "/usr/share/$file differs from ui/desktop"
done

# The users' guide: one French HTML file carrying its pictures, where the
# window's F1 looks for it from its own folder.
guide=$root/usr/share/doc/korvane/guide-korvane.html
grep -q '<html[^>]* lang="fr"' "$guide" || fail "the guide is not an HTML page in French"
grep -q '<title>Guide de Korvane</title>' "$guide" || fail "the guide's title is not « Guide de Korvane »"
grep -q 'src="data:image/png' "$guide" || fail "the guide does not carry its pictures"
from_program=../share/doc/korvane/guide-korvane.html
grep -aqF "$from_program" "$root/usr/bin/korvane" ||
  fail "the window does not look for the guide at /usr/bin/$from_program"
[[ -f $root/usr/bin/$from_program ]] || fail "no guide at /usr/bin/$from_program"

# The unpacked converter, on a copy of the example, gives the expected bytes.
converter=$root/usr/bin/korvane-convert
[[ $("$converter" --version) == "korvane-convert $version" ]] ||
  fail "--version prints '$("$converter" --version)', not 'korvane-convert $version'"
mkdir "$work/run"
cp "$source/examples/demo.sdf" "$work/run/"
LC_ALL=C "$converter" --quiet "$work/run/demo.sdf" || fail "the packaged converter failed"
cmp "$work/run/demo.asc" "$source/examples/demo.asc" ||
  fail "the packaged converter's demo.asc differs from examples/demo.asc"

# The manual page documents every option --help lists.
zcat "$root/usr/share/man/man1/korvane-convert.1.gz" >"$work/man"
grep -Eo -- '-(-[a-z]+|[a-zA-Z])\b' <("$converter" --help) | sort -u >"$work/options"
[[ -s $work/options ]] || fail "no options read from --help"
while read -r option; do
  grep -Fq -- "${option//-/\\-}" "$work/man" || fail "korvane-convert(1) does not document $option"
done <"$work/options"
grep -Fq "Korvane $version" "$work/man" || fail "korvane-convert(1) is not for version $version"

# One version everywhere: the changelog's and the metadata's newest entries.
changelog_version=$(zcat "$root/usr/share/doc/korvane/changelog.gz" | sed -n '1s/^korvane (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$version" ]] ||
  fail "the changelog's newest entry is '$changelog_version', not $version"
metainfo=$root/usr/share/metainfo/org.korvane.Korvane.metainfo.xml
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[[ $release == "$version" ]] || fail "the metadata's newest release is '$release', not $version"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metadata is not valid"
grep -Fq '<id>org.korvane.Korvane</id>' "$metainfo" || fail "the metadata's id is not the desktop file's"
grep -Fq '<launchable type="desktop-id">org.korvane.Korvane.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not launch org.korvane.Korvane.desktop"
desktop-file-validate "$root/usr/share/applications/org.korvane.Korvane.desktop" ||
  fail "the packaged desktop entry is not valid"

# The packaged file type lets content decide: an ISIS netlist is one whatever
# else claims *.sdf, and a chemistry structure file named .sdf goes to the
# chemistry type once one is installed. Asked with xdg-mime as GNOME asks
# (GIO) and as other desktops do (File::MimeInfo), in databases of our own.
mkdir "$work/types"
cp "$source/examples/demo.sdf" "$work/types/netlist.sdf"
cp "$source/examples/demo.sdf" "$work/types/NETLIST.SDF"
cat >"$work/types/ethanol.sdf" <<'EOF'
ethanol
  chemistry       2D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
M  END
$$$$
EOF
for db in alone with-chemistry; do
  mkdir -p "$work/$db/mime/packages"
  cp "$root/usr/share/mime/packages/org.korvane.Korvane.xml" "$work/$db/mime/packages/"
done
# As chemistry packages declare it: a glob of the default weight, no magic.
cat >"$work/with-chemistry/mime/packages/chemistry.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="chemical/x-mdl-sdfile">
    <comment>MDL Structure Data Format</comment>
    <sub-class-of type="text/plain"/>
    <glob pattern="*.sdf"/>
  </mime-type>
</mime-info>
EOF
for db in alone with-chemistry; do
  XDG_DATA_HOME=$work/$db update-mime-database "$work/$db/mime" ||
    fail "update-mime-database failed on $db"
done
while read -r db file want why; do
  for desktop in GNOME X-Generic; do
    got=$(XDG_DATA_HOME=$work/$db XDG_CURRENT_DESKTOP=$desktop \
          xdg-mime query filetype "$work/types/$file")
    [[ $got == "$want" ]] ||
      fail "xdg-mime ($desktop, $db) calls $file '$got', not $want: $why"
  done
done <<'EOF'
alone          netlist.sdf  application/x-isis-sdf  the type's own files
alone          NETLIST.SDF  application/x-isis-sdf  in any letter case
with-chemistry netlist.sdf  application/x-isis-sdf  the ISIS header wins over another type's glob
with-chemistry NETLIST.SDF  application/x-isis-sdf  the ISIS header wins over another type's glob
with-chemistry ethanol.sdf  chemical/x-mdl-sdfile   our glob alone does not win
EOF

# lintian: errors fail the test; warnings are left for the reader.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -q '^E:' "$work/lintian"; then
  fail "lintian reports errors (above)"
fi
echo "package_test: korvane_${version}_${arch}.deb holds every file, converts the example, lintian finds no error"
