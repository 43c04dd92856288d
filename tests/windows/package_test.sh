#!/usr/bin/env bash
# The Windows installer and the portable zip under wine: the zip's programs
# run and its guide is there; the installer installs silently, gives the
# window and the guide their Start-menu entries (the guide's opens it), its
# converter converts the example, its uninstaller leaves no file, registry
# key or shortcut behind. Run by tests/windows/run.sh, which prepares the
# session.
#   package_test.sh BUILD-DIR EXAMPLE.sdf EXAMPLE.asc
set -euo pipefail
build=$1 example_sdf=$2 example_asc=$3
wine=${KORVANE_WINE:?} wineserver=${KORVANE_WINESERVER:?} drive=${WINEPREFIX:?}/drive_c

fail() {
  printf 'package_test: %s\n' "$*" >&2
  exit 1
}

shopt -s nullglob
installers=("$build"/Korvane-*-win64.exe)
zips=("$build"/Korvane-*-win64.zip)
((${#installers[@]} == 1 && ${#zips[@]} == 1)) ||
  fail "expected one Korvane-*-win64.exe and one .zip in $build (cpack)"
installer=${installers[0]} zip=${zips[0]}
name=$(basename "$zip" .zip)

# A 32-bit installer would "install" silently into a 64-bit-only wine, exit
# 0, and leave nothing: its bitness is the first thing to know.
kind=$(file -b "$installer")
[[ $kind == "PE32+ executable (GUI) x86-64"* ]] ||
  fail "the installer is not a 64-bit Windows program: $kind"

# Not the session's lasting wine server: "wineserver -w" below has to see
# the last program end.
"$wineserver" -k || true
"$wineserver" -w || true

reg_has() { "$wine" reg query "$1" "${@:2}" >/dev/null 2>&1; }
# Whether another program still owns ".sdf". Read whole: with pipefail, a
# "grep -q" that stops reading early would fail the pipeline now and then.
sdf_owned_by_other() {
  local default
  default=$("$wine" reg query 'HKLM\Software\Classes\.sdf' /ve 2>/dev/null || true)
  [[ $default == *Autre.sdf* ]]
}
convert_with() {  # CONVERTER: converts a copy of the example in C:\essai
  rm -rf "$drive/essai"
  mkdir -p "$drive/essai"
  cp "$example_sdf" "$drive/essai/demo.sdf"
  # The example has a fault the conversion warns about: said, not failed.
  "$wine" "$1" --quiet 'C:\essai\demo.sdf' 2>"$drive/essai/stderr" ||
    fail "$1 failed: $(cat "$drive/essai/stderr")"
  cmp -s "$drive/essai/demo.asc" "$example_asc" || fail "$1 converted the example wrongly"
}

# The users' guide: one French HTML page, whole, carrying its pictures.
guide=guide-korvane.html
check_guide() {  # FILE
  [[ -f $1 ]] || fail "no guide: $1"
  grep -q '<html[^>]* lang="fr"' "$1" || fail "$1 is not an HTML page in French"
  grep -q '<title>Guide de Korvane</title>' "$1" || fail "$1 is not the Guide de Korvane"
  grep -q 'src="data:image/png' "$1" || fail "$1 does not carry its pictures"
  [[ $(tail -n 1 "$1") == '</html>' ]] || fail "$1 is cut short"
}
# A shortcut's target, whether wine wrote it in ANSI or in UTF-16.
shortcut_target_is() {  # SHORTCUT NAME
  tr -d '\0' <"$1" | grep -aqF "$2"
}

echo "package_test: the portable zip"
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[[ $listed == "$name/LICENSE.txt $name/$guide $name/korvane-convert.exe $name/korvane.exe " ]] ||
  fail "the zip holds: $listed"
rm -rf "$drive/portable"
unzip -q "$zip" -d "$drive/portable"
convert_with "C:\\portable\\$name\\korvane-convert.exe"
check_guide "$drive/portable/$name/$guide"

echo "package_test: silent install"
# Another program owns ".sdf": the installer must leave it its default.
"$wine" reg add 'HKLM\Software\Classes\.sdf' /ve /d Autre.sdf /f >/dev/null
"$wine" "$installer" /S || fail "the installer failed"
"$wineserver" -w
programs="$drive/Program Files/Korvane"
for file in korvane.exe korvane-convert.exe LICENSE.txt "$guide" Uninstall.exe; do
  [[ -f "$programs/$file" ]] || fail "not installed: C:\\Program Files\\Korvane\\$file"
done
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvane.lnk"
[[ -f $shortcut ]] || fail "no Start-menu entry"
# The window's F1 finds the guide beside the program; the Start menu too.
check_guide "$programs/$guide"
grep -aqF "$guide" "$programs/korvane.exe" || fail "the window does not look for $guide"
guide_shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Guide de Korvane.lnk"
[[ -f $guide_shortcut ]] || fail "no Start-menu entry « Guide de Korvane »"
shortcut_target_is "$guide_shortcut" "$guide" || fail "« Guide de Korvane » does not open $guide"
# Opened as Explorer opens it, the entry hands the installed guide to the
# program for HTML files: here one that writes down what it was given (wine
# reads file types from the machine's classes only).
opened="$drive/guide-opened.txt"
rm -f "$opened"
"$wine" reg add 'HKLM\Software\Classes\.html' /ve /d KorvaneTest.html /f >/dev/null
"$wine" reg add 'HKLM\Software\Classes\KorvaneTest.html\shell\open\command' /ve \
  /d 'cmd.exe /c echo %1> C:\guide-opened.txt' /f >/dev/null
"$wine" start /wait 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Guide de Korvane.lnk' ||
  fail "« Guide de Korvane » did not open"
for ((tries = 0; tries < 100; tries++)); do
  [[ -s $opened ]] && break
  sleep 0.1
done
[[ $(tr -d '\r' <"$opened" 2>/dev/null) == *'Program Files\Korvane\'"$guide"* ]] ||
  fail "« Guide de Korvane » opened \"$(cat "$opened" 2>/dev/null)\", not the installed guide"
"$wine" reg delete 'HKLM\Software\Classes\KorvaneTest.html' /f >/dev/null
"$wine" reg delete 'HKLM\Software\Classes\.html' /f >/dev/null
prompt="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvane (invite de commandes).lnk"
[[ -f $prompt ]] || fail "no Start-menu entry for the command prompt"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane'
reg_has "$uninstall_key" /v UninstallString || fail "not in the installed programs"
reg_has 'HKLM\Software\Classes\.sdf\OpenWithProgids' /v Korvane.sdf || fail "not in .sdf's Open with"
reg_has 'HKLM\Software\Classes\Korvane.sdf\shell\open\command' || fail "no open command"
sdf_owned_by_other || fail "the installer took .sdf from the program that owned it"
convert_with 'C:\Program Files\Korvane\korvane-convert.exe'

echo "package_test: silent uninstall"
"$wine" 'C:\Program Files\Korvane\Uninstall.exe' /S || fail "the uninstaller failed"
# It runs on from a copy of itself, to be able to remove its own file.
"$wineserver" -w
[[ ! -e $programs ]] || fail "left behind: $(ls -A "$programs")"
[[ ! -e $shortcut ]] || fail "the Start-menu entry is left"
[[ ! -e $guide_shortcut ]] || fail "the guide's Start-menu entry is left"
[[ ! -e $prompt ]] || fail "the command prompt's Start-menu entry is left"
for key in "$uninstall_key" 'HKLM\Software\Classes\Korvane.sdf' \
           'HKLM\Software\Classes\Applications\korvane.exe'; do
  if reg_has "$key"; then fail "left in the registry: $key"; fi
done
if reg_has 'HKLM\Software\Classes\.sdf\OpenWithProgids'; then
  fail "left in .sdf: OpenWithProgids"
fi
sdf_owned_by_other || fail "the uninstaller took .sdf from the program that owned it"
"$wine" reg delete 'HKLM\Software\Classes\.sdf' /f >/dev/null

echo "package_test: all passed"
