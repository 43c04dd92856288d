#!/usr/bin/env bash
# The Windows window end to end, under wine and a bare X server, driven with
# the mouse and the keyboard (xdotool) and read back through the Win32 API by
# korvane-probe.exe. Run by tests/windows/run.sh, which prepares the session.
#   window_test.sh KORVANE.EXE KORVANE-PROBE.EXE XDND-DROP EXAMPLE.sdf EXAMPLE.asc WARNED.sdf
# XDND-DROP is tests/windows/xdnd_drop.c built for this machine; EXAMPLE
# converts without a warning, WARNED with some.
set -euo pipefail
korvane=$1 probe_exe=$2 drop=$3 example_sdf=$4 example_asc=$5 warned_sdf=$6
wine=${KORVANE_WINE:?} drive=${WINEPREFIX:?}/drive_c
# bare: no window manager; openbox: under one, which frames the windows.
desktop=${KORVANE_WIN32_DESKTOP:-bare}

fail() {
  printf 'window_test (%s): %s\n' "$desktop" "$*" >&2
  local shot=${TMPDIR:-/tmp}/korvane-window-test-failure.png
  import -window root "$shot" 2>/dev/null && echo "window_test ($desktop): the screen then: $shot" >&2
  "$wine" 'C:\korvane-test\korvane-probe.exe' close 5 >/dev/null 2>&1 || true
  exit 1
}

# The programs and the netlists inside the prefix, under names as a user
# would have them: an accent, a blank, an "&".
mkdir -p "$drive/korvane-test" "$drive/cartes é" "$drive/mes cartes" "$drive/outils"
cp "$korvane" "$drive/korvane-test/korvane.exe"
# F1 opens the guide beside the program, as installed.
cp "$(dirname "$korvane")/guide-korvane.html" "$drive/korvane-test/"
cp "$probe_exe" "$drive/korvane-test/korvane-probe.exe"
# The error box's title comes from the program's file: "Convert".
cp "$korvane" "$drive/outils/CONVERT.V2.EXE"
cp "$example_sdf" "$drive/cartes é/alim.sdf"
cp "$example_sdf" "$drive/cartes é/R&D.sdf"
cp "$example_sdf" "$drive/mes cartes/alim.sdf"
printf 'pas une netlist\r\n' >"$drive/cartes é/casse.sdf"
cp "$warned_sdf" "$drive/cartes é/douteux.sdf"
# No conversion left by an earlier session: the first one here is a first.
rm -f "$drive/cartes é/"*.asc "$drive/cartes é/"*.ASC "$drive/mes cartes/"*.asc
KORVANE='C:\korvane-test\korvane.exe'

probe() { "$wine" 'C:\korvane-test\korvane-probe.exe' "$@" | tr -d '\r'; }
# The window as it stands, in $state.
# Under wine the probe has, once in a few dozen sessions, ended without
# reading a window that was there (the cause is not found): it is asked a
# second time before the window counts as gone, and the first failure is
# reported.
read_form() {
  local status=0
  state=$(probe form 20 2>"$drive/probe.log") || status=$?
  ((status == 0)) && return 0
  echo "window_test ($desktop): the probe ended with $status without reading the window," \
    "asked again: $(cat "$drive/probe.log")" >&2
  status=0
  state=$(probe form 20 2>"$drive/probe.log") || status=$?
  ((status == 0)) || fail "no window (the probe ended with $status): $(cat "$drive/probe.log")"
}
value() { grep -m1 "^$1=" <<<"$state" | cut -d= -f2- || true; }
expect() {
  local got
  got=$(value "$1")
  [[ $got == "$2" ]] || fail "$1: expected \"$2\", the window shows \"$got\""$'\n'"$state"
}
# Waits, a bounded while, for the window to show NAME=VALUE. The controls
# are read one after the other, so the window is read once more after the
# change, all of it from after. The focus too is waited for: the window
# gives it to a button when it is activated, and on a bare X server wine
# activates a window some time after showing it (seen once in CI: a window
# just started, visible, with its status text, had no focus yet).
wait_for() {
  local tries=0
  while ((tries++ < 100)); do
    read_form
    if grep -qxF "$1" <<<"$state"; then
      read_form
      return 0
    fi
    sleep 0.1
  done
  local open
  open=$(probe box Ouvrir 0.2 2>/dev/null || true)
  fail "the window never showed $1; it shows:"$'\n'"$state"$'\n'"the file dialog, if open:"$'\n'"$open"
}
# The box of that title as it stands, in $box.
read_box() { box=$(probe box "$1" 20) || fail "no box titled \"$1\""; }
box_expect() {
  local got
  got=$(grep -m1 "^$1=" <<<"$box" | cut -d= -f2- || true)
  [[ $got == "$2" ]] || fail "box $1: expected \"$2\", got \"$got\""$'\n'"$box"
}
# Waits for the box to have its keyboard focus in a control of that class:
# keys typed before would go elsewhere.
wait_box_focus() {
  local tries=0
  while ((tries++ < 100)); do
    read_box "$1"
    grep -qxF "Box.FocusClass=$2" <<<"$box" && return 0
    sleep 0.1
  done
  fail "the box \"$1\" never had the focus in a $2:"$'\n'"$box"
}
box_has() { grep -qxF "$1" <<<"$box" || fail "the box shows no $1:"$'\n'"$box"; }
click() {
  local centre
  centre=$(value "$1.Centre")
  xdotool mousemove "${centre%,*}" "${centre#*,}" click 1
}
# Clicks BUTTON to open the box TITLE. Under wine on a bare X server, a
# click that comes while the window is still taking the activation back
# from a box just closed is sometimes lost (seen once in a few runs, the
# dialog never came); a second click then opens the box. The window stays
# disabled while the box is open, so a second click can open no second one.
click_for_box() {
  read_form
  click "$1"
  probe box "$2" 3 >/dev/null 2>&1 && return 0
  read_form
  click "$1"
}
# Started apart from this script's pipes, which the program would keep open.
start() {
  "$wine" 'C:\korvane-test\korvane-probe.exe' start "$1" </dev/null >/dev/null 2>"$drive/start.log" ||
    fail "cannot start $1: $(cat "$drive/start.log")"
}
close_window() { probe close 10 || fail "the window did not close"; }
same_file() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
# With KORVANE_WIN32_SHOTS=FOLDER, the screen is saved there at the boxes
# worth a look, by ImageMagick's import or the command in KORVANE_SHOOT
# (given the file's name).
shoot() {
  [[ -n ${KORVANE_WIN32_SHOTS:-} ]] || return 0
  sleep 0.5
  ${KORVANE_SHOOT:-import -window root} "$KORVANE_WIN32_SHOTS/win32-$desktop-$1.png" 2>/dev/null ||
    echo "window_test ($desktop): no screenshot $1" >&2
}

src='C:\cartes é\alim.sdf'
asc="$drive/cartes é/alim.asc"

echo "window_test ($desktop): started with a netlist to convert"
start "\"$KORVANE\" \"$src\""
wait_for "StatusBar1.Caption=$src traité"
same_file "$asc" "$example_asc"
expect Form1.Caption "Korvane : $src"
expect Label1.Caption "$src"
expect Label2.Caption 'C:\cartes é\alim.asc'
expect Button2.Enabled 0
wait_for Focus=Button1
# The layout, at 96 dots per inch.
expect Form1.Bounds 294,119,478,187
expect Form1.Style sizeable,sysmenu,minimize,maximize
expect Button1.Bounds 8,8,97,25
expect Button2.Bounds 8,72,97,25
expect Label3.Bounds 8,48,91,13
expect Label3.Caption 'Fichier destination :'
expect Label3.Colour FFFFFF
expect Form1.Colour "$(value System.ButtonFace)"
expect Button1.TabStop 1
expect Button2.TabStop 1
expect StatusBar1.Class msctls_statusbar32
[[ $(value StatusBar1.Bounds) == 0,*,19 ]] || fail "StatusBar1: $(value StatusBar1.Bounds)"
# Label1 as wide as its text in "MS Sans Serif" 8 pt: the font is that one.
label1=$(value Label1.Bounds)
[[ 112,16,$(value Label1.LayoutFontWidth),13 == "$label1" ]] ||
  fail "Label1 at $label1, its text $(value Label1.LayoutFontWidth) wide in MS Sans Serif"
# The guide's picture (scripts/screenshots.sh): on the bare X server, where
# wine draws the frame as Windows does.
if [[ -n ${KORVANE_WIN32_SCREENSHOT:-} && $desktop == bare ]]; then
  IFS=, read -r x y w h <<<"$(value Form1.Bounds)"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$KORVANE_WIN32_SCREENSHOT"
fi

echo "window_test ($desktop): the same board again: Fichier source, Enter, Oui, Enter"
printf 'ancien\r\n' >"$asc"
xdotool key Return
wait_box_focus Ouvrir Edit
# The dialog opens on the file the window was started with.
[[ $box == *"Box.Edit=$src"* || $box == *"Box.Edit=alim.sdf"* ]] ||
  fail "the dialog does not open on the start file:"$'\n'"$box"
xdotool key Return
wait_box_focus Information Button
xdotool key Return
wait_for "StatusBar1.Caption=Cliquer sur le bouton \"Traitement\""
wait_for Focus=Button2
xdotool key Return
wait_for "StatusBar1.Caption=$src traité"
same_file "$asc" "$example_asc"

echo "window_test ($desktop): the schematic changed since: the board's changes in a box"
# R1 another value, and no longer on N1.
sed -e 's/^R1,10k,10k,/R1,22k,22k,/' -e 's/^N1,3/N1,2/' -e '/^R1,PS,2/d' "$example_sdf" >"$drive/cartes é/alim.sdf"
wait_for Focus=Button1
xdotool key Return
wait_box_focus Ouvrir Edit
xdotool key Return
wait_box_focus Information Button
xdotool key Return
wait_for Focus=Button2
xdotool key Return
changes='Changements depuis la dernière conversion'
wait_box_focus "$changes" Button
box_expect Box.Buttons OK
box_expect Box.Focus OK
# The list in a field that scrolls, read-only, whose text can be selected.
box_expect Box.EditReadOnly 1
edit=$(grep -m1 '^Box.Edit=' <<<"$box" | cut -d= -f2-)
want="Comparaison avec l'ancien « C:\\cartes é\\alim.asc » :\\r\\n\\r\\ncomposant changé : R1 : 10k@RES40 → 22k@RES40\\r\\n\\r\\nbroche déconnectée : R1.2 de N1"
# The file compared is named as the file system has it.
[[ $edit == "$want" || $edit == "${want/alim.asc/alim.ASC}" ]] ||
  fail "the changes box:"$'\n'"$box"
read_form
expect StatusBar1.Caption "$src traité — 2 changements"
shoot changes
xdotool key Return
wait_for 'Form1.Enabled=1'
if probe box "$changes" 0.5 >/dev/null 2>&1; then fail "the changes box stayed open"; fi
grep -q 'R1 22k@RES40' "$asc" || fail "alim.asc was not rewritten"
cp "$example_sdf" "$drive/cartes é/alim.sdf"
close_window

echo "window_test ($desktop): Enter and Space press the focused button, before any Tab"
start "\"$KORVANE\""
wait_for 'StatusBar1.Caption=Selectionner un fichier'
wait_for Focus=Button1
# The focused button is drawn as the default one, the one Enter presses.
wait_for Button1.Default=1
expect Button2.Default 0
xdotool key Return
wait_box_focus Ouvrir Edit
xdotool key Escape
wait_for 'Form1.Enabled=1'
wait_for Focus=Button1
rm -f "$asc"
xdotool key space
wait_box_focus Ouvrir Edit
xdotool type --delay 30 "$src"
xdotool key Return
wait_for "StatusBar1.Caption=Cliquer sur le bouton \"Traitement\""
# The focus went on to "Traitement", drawn as the default button; Space
# presses it.
wait_for Focus=Button2
wait_for Button2.Default=1
expect Button1.Default 0
xdotool key space
wait_for "StatusBar1.Caption=$src traité"
same_file "$asc" "$example_asc"
wait_for Focus=Button1
# Back on "Fichier source" without a Tab: the default border came along.
wait_for Button1.Default=1
expect Button2.Default 0
# The keypad's Enter is Enter too.
xdotool key KP_Enter
wait_box_focus Ouvrir Edit
xdotool key Escape
wait_for 'Form1.Enabled=1'
if [[ $desktop == openbox ]]; then
  echo "window_test ($desktop): the window manager's frame, and its close box"
  # Reset by the cancelled dialog: the caption is "Korvane" again.
  xwindow=$(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -1 || true)
  [[ -n $xwindow ]] || fail "no X window titled \"Korvane\""
  extents=$(xprop -id "$xwindow" _NET_FRAME_EXTENTS)
  read -r left right top bottom < <(sed -n \
    's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)/\1 \2 \3 \4/p' <<<"$extents") ||
    fail "the window has no frame: $extents"
  ((${top:-0} > 0)) || fail "the window has no title bar: $extents"
  actions=$(xprop -id "$xwindow" _NET_WM_ALLOWED_ACTIONS)
  for action in CLOSE MINIMIZE MAXIMIZE_HORZ RESIZE; do
    [[ $actions == *_NET_WM_ACTION_$action* ]] || fail "the frame offers no $action: $actions"
  done
  # The close box is the last of the title bar, at its right end.
  eval "$(xwininfo -id "$xwindow" | sed -n \
    's/.*Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p; s/.*Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p; s/.*Width: *\([0-9]*\)/w=\1/p')"
  xdotool mousemove $((x + w + right - top / 2 - 1)) $((y - top / 2)) click 1
  tries=0
  while probe form 0.2 >/dev/null 2>&1; do
    ((tries++ < 50)) || fail "the close box did not close the window"
    sleep 0.1
  done
else
  close_window
fi

echo "window_test ($desktop): F1 hands the guide to the program that opens HTML files"
# That program (wine reads file types from the machine's classes only):
# one that writes down what it was given.
opened="$drive/korvane-test/opened.txt"
rm -f "$opened"
"$wine" reg add 'HKLM\Software\Classes\.html' /ve /d KorvaneTest.html /f >/dev/null
"$wine" reg add 'HKLM\Software\Classes\KorvaneTest.html\shell\open\command' /ve \
  /d 'cmd.exe /c echo %1> C:\korvane-test\opened.txt' /f >/dev/null
start "\"$KORVANE\" \"$src\""
# alim.asc is the last conversion of this very board.
wait_for "StatusBar1.Caption=$src traité — aucun changement"
wait_for Focus=Button1
xdotool key F1
for ((tries = 0; tries < 100; tries++)); do
  [[ -s $opened ]] && break
  sleep 0.1
done
[[ $(tr -d '\r' <"$opened" 2>/dev/null) == *'C:\korvane-test\guide-korvane.html'* ]] ||
  fail "F1 opened \"$(cat "$opened" 2>/dev/null)\", not the guide"
# Nothing else in the window changes.
read_form
expect StatusBar1.Caption "$src traité — aucun changement"
expect Form1.Enabled 1
"$wine" reg delete 'HKLM\Software\Classes\KorvaneTest.html' /f >/dev/null
"$wine" reg delete 'HKLM\Software\Classes\.html' /f >/dev/null
close_window

echo "window_test ($desktop): a path with a blank, not in double quotes, is not converted"
start "\"$KORVANE\" C:\\mes cartes\\alim.sdf"
wait_for 'StatusBar1.Caption=Selectionner un fichier'
# The file dialog comes after the activation: by then the command line has
# been considered.
click_for_box Button1 Ouvrir
wait_box_focus Ouvrir Edit
box_has "Box.ComboBox=Netlist d'ISIS (*.sdf)"
xdotool key Escape
wait_for 'Form1.Enabled=1'
expect StatusBar1.Caption 'Selectionner un fichier'
expect Form1.Caption Korvane
expect Button2.Enabled 0
[[ ! -e "$drive/mes cartes/alim.asc" ]] || fail "C:\\mes cartes\\alim.asc was written"

echo "window_test ($desktop): the file dialog, a typed path with an accent"
rm -f "$asc"
click_for_box Button1 Ouvrir
wait_box_focus Ouvrir Edit
xdotool type --delay 30 "$src"
xdotool key Return
wait_for "StatusBar1.Caption=Cliquer sur le bouton \"Traitement\""
expect Form1.Caption "Korvane : $src"
expect Label1.Caption "$src"
expect Label2.Caption 'C:\cartes é\alim.ASC'
expect Button2.Enabled 1
# The focus is on "Traitement": Return presses it.
wait_for Focus=Button2
xdotool key Return
wait_for "StatusBar1.Caption=$src traité"
same_file "$asc" "$example_asc"
expect Button2.Enabled 0

echo "window_test ($desktop): the replace question, Escape answers Non"
click_for_box Button1 Ouvrir
wait_box_focus Ouvrir Edit
# The dialog opens on the file chosen last.
[[ $box == *"Box.Edit=$src"* || $box == *"Box.Edit=alim.sdf"* ]] ||
  fail "the dialog does not open on the last file:"$'\n'"$box"
xdotool key Return
wait_box_focus Information Button
box_expect Box.Text "Voulez vous remplacer le fichier :\\nC:\\cartes é\\alim.ASC"
box_expect Box.Buttons '&Oui|&Non'
box_expect Box.Default '&Oui'
box_expect Box.Focus '&Oui'
box_expect Box.Icon shown
# Centred on the screen. A window manager may place the box first and wine
# centre it a moment later: it is read again for a bounded while.
centred() {
  local bx by bw bh sx sy sw sh
  IFS=, read -r bx by bw bh <<<"$(grep -m1 '^Box.Bounds=' <<<"$box" | cut -d= -f2)"
  IFS=, read -r sx sy sw sh <<<"$(grep -m1 '^Screen.WorkArea=' <<<"$box" | cut -d= -f2)"
  ((bx == sx + (sw - bw) / 2 && by == sy + (sh - bh) / 2))
}
tries=0
until centred; do
  ((tries++ < 30)) || fail "the question is not centred:"$'\n'"$box"
  sleep 0.1
  read_box Information
done
printf 'ancien\r\n' >"$asc"
xdotool key Escape
wait_for 'StatusBar1.Caption=Selectionner le fichier source'
expect Form1.Caption Korvane
expect Label1.Caption ''
expect Label2.Caption ''
expect Button2.Enabled 0
[[ $(cat "$asc") == $'ancien\r' ]] || fail "Non replaced the file"

echo "window_test ($desktop): the replace question, Return answers Oui"
click_for_box Button1 Ouvrir
wait_box_focus Ouvrir Edit
xdotool key Return
wait_box_focus Information Button
xdotool key Return
wait_for "StatusBar1.Caption=Cliquer sur le bouton \"Traitement\""
expect Label2.Caption 'C:\cartes é\alim.ASC'
click Button2
wait_for "StatusBar1.Caption=$src traité"
same_file "$asc" "$example_asc"

echo "window_test ($desktop): an \"&\" in a path is shown as it is"
click_for_box Button1 Ouvrir
wait_box_focus Ouvrir Edit
xdotool type --delay 30 'C:\cartes é\R&D.sdf'
xdotool key Return
wait_for 'Label1.Caption=C:\cartes é\R&D.sdf'
expect Label1.NoPrefix 1
expect Label2.NoPrefix 1
expect Label2.Caption 'C:\cartes é\R&D.ASC'
close_window

echo "window_test ($desktop): files dropped from a Linux file manager (XDND)"
start "\"$KORVANE\""
wait_for 'StatusBar1.Caption=Selectionner un fichier'
IFS=, read -r x y w h <<<"$(value Form1.Bounds)"
rm -f "$asc"
"$drop" $((x + w / 2)) $((y + h / 2)) "$drive/cartes é/alim.sdf" || fail "the window refused a drop"
wait_for "StatusBar1.Caption=Cliquer sur le bouton \"Traitement\""
expect Form1.Caption "Korvane : $src"
expect Label2.Caption 'C:\cartes é\alim.ASC'
click Button2
wait_for "StatusBar1.Caption=$src traité"
same_file "$asc" "$example_asc"
close_window

echo "window_test ($desktop): a failing conversion shows the error box once"
bad='C:\cartes é\casse.sdf'
start "\"C:\\outils\\CONVERT.V2.EXE\" \"$bad\""
wait_box_focus Convert Button
# The fixed text, then why.
box_expect Box.Text "Erreur lors du traitement :\\nVerifier que le fichier source est bien un fichier netlist d'ISIS\\nfin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS"
box_expect Box.Buttons OK
box_expect Box.Icon none
shoot failure
read_form
expect StatusBar1.Caption "Traitement en cours de $bad"
xdotool key Return
# Never « traité » after a failure.
wait_for "StatusBar1.Caption=$bad non traité"
expect Button2.Enabled 1
expect Form1.Caption "Korvane : $bad"
[[ ! -e "$drive/cartes é/casse.asc" ]] || fail "a failed conversion wrote casse.asc"
# No second box, and "Traitement" tries again; an old destination is named.
if probe box Convert 0.5 >/dev/null 2>&1; then fail "a second error box"; fi
printf 'ancien\r\n' >"$drive/cartes é/casse.asc"
click Button2
wait_box_focus Convert Button
xdotool key Return
wait_for "StatusBar1.Caption=$bad non traité : l'ancien casse.asc est inchangé"
shoot failure-status
[[ $(cat "$drive/cartes é/casse.asc") == $'ancien\r' ]] || fail "a failed conversion changed casse.asc"
rm -f "$drive/cartes é/casse.asc"
close_window

echo "window_test ($desktop): a part without a package: the question, Oui leaves it out"
sim='C:\cartes é\simulation.sdf'
printf 'ISIS\r\n*PARTLIST,2\r\nR1,10k,10k,PACKAGE=RES40\r\nV1,VSINE,VSINE,AMPL=1\r\n\r\n*NETLIST,1\r\nN1,2\r\nR1,PS,1\r\nV1,PS,+\r\n\r\n' \
  >"$drive/cartes é/simulation.sdf"
start "\"$KORVANE\" \"$sim\""
wait_box_focus korvane Button
box_expect Box.Text "Ce composant n'a pas de boîtier : V1 (VSINE). Le laisser de côté et convertir le reste ?"
box_expect Box.Buttons '&Oui|&Non'
box_expect Box.Default '&Oui'
box_expect Box.Icon shown
shoot question
xdotool key Return
wait_box_focus Attention Button
box_has "Box.Text=« simulation.asc » a été écrit, mais :\\nligne 4 : le composant V1 (VSINE), sans boîtier, a été laissé de côté\\nligne 7 : le net « N1 » n'a plus qu'une broche sans « V1 », laissé de côté"
shoot left-out
xdotool key Return
wait_for "StatusBar1.Caption=$sim traité"
grep -q 'R1 10k@RES40' "$drive/cartes é/simulation.asc" || fail "simulation.asc lacks R1"
! grep -q V1 "$drive/cartes é/simulation.asc" || fail "V1 was not left out"
close_window

echo "window_test ($desktop): Non leaves the failure, which names the part"
rm -f "$drive/cartes é/simulation.asc"
start "\"$KORVANE\" \"$sim\""
wait_box_focus korvane Button
xdotool key Escape
wait_box_focus korvane Button
box_has "Box.Text=Erreur lors du traitement :\\nVerifier que le fichier source est bien un fichier netlist d'ISIS\\nligne 4 : le composant V1 (VSINE) n'a pas de boîtier (PACKAGE=)"
xdotool key Return
wait_for "StatusBar1.Caption=$sim non traité"
[[ ! -e "$drive/cartes é/simulation.asc" ]] || fail "Non wrote simulation.asc"
close_window

echo "window_test ($desktop): a path of 240 characters never widens the window"
# Eight folders of 25 characters, one of 21, the file's 17: 240 in all.
long='C:'
for _ in 1 2 3 4 5 6 7 8; do long+='\cartes-électroniques-été'; done
long+='\carte-é-123456789012\alimentation.sdf'
length=$(printf %s "$long" | LC_ALL=C.UTF-8 wc -m)
((length == 240)) || fail "the long path is $length characters long"
unix_long=$drive${long#C:}
unix_long=${unix_long//\\//}
mkdir -p "$(dirname "$unix_long")"
cp "$example_sdf" "$unix_long"
# A first conversion: no .asc of an earlier session to compare with.
rm -f "${unix_long%.sdf}.asc"
start "\"$KORVANE\" \"$long\""
# The status line too keeps its end, which says what became of the file.
for ((tries = 0; tries < 100; tries++)); do
  read_form
  [[ $(value StatusBar1.Caption) == 'C:\cartes-'*…*'alimentation.sdf traité' ]] && break
  sleep 0.1
done
[[ $(value StatusBar1.Caption) == 'C:\cartes-'*…*'alimentation.sdf traité' ]] ||
  fail "the status line shows \"$(value StatusBar1.Caption)\""
expect Form1.Bounds 294,119,478,187
expect Form1.Caption "Korvane : $long"
# The label keeps the start and the end, with "…" between.
shown=$(value Label1.Caption)
[[ $shown == 'C:\cartes-'*…*'alimentation.sdf' ]] || fail "Label1 shows \"$shown\""
[[ $(value Label2.Caption) == *'.asc' ]] || fail "Label2 shows \"$(value Label2.Caption)\""
client=$(value Form1.ClientWidth)
for label in Label1 Label2; do
  IFS=, read -r lx _ lw _ <<<"$(value $label.Bounds)"
  ((lx + lw <= client)) || fail "$label ends at $((lx + lw)), past the window's $client"
done
shoot long-path
close_window

echo "window_test ($desktop): a conversion with warnings says so in a box of its own"
warned='C:\cartes é\douteux.sdf'
start "\"$KORVANE\" \"$warned\""
wait_box_focus Attention Button
box_expect Box.Buttons OK
box_expect Box.Icon shown
# The box says first that the file was written, then lists the warnings.
[[ $(grep -m1 '^Box.Text=' <<<"$box") == 'Box.Text=« douteux.asc » a été écrit, mais :'* ]] ||
  fail "the warnings:"$'\n'"$box"
grep -q 'ligne [0-9]* : ' <<<"$box" || fail "the warnings' lines:"$'\n'"$box"
xdotool key Return
wait_for "StatusBar1.Caption=$warned traité"
expect Button2.Enabled 0
[[ -s "$drive/cartes é/douteux.asc" ]] || fail "a conversion with warnings wrote nothing"
close_window

echo "window_test ($desktop): on a screen of 144 dots per inch, the layout grows by half"
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
# Read by wine's programs when they start: a new session.
"${KORVANE_WINESERVER:?}" -k || true
"$KORVANE_WINESERVER" -w || true
"$KORVANE_WINESERVER" -p
start "\"$KORVANE\" \"$src\""
# alim.asc is the last conversion of this very board.
wait_for "StatusBar1.Caption=$src traité — aucun changement"
expect Form1.Bounds 294,119,717,281
expect Button1.Bounds 12,12,146,38
expect Button2.Bounds 12,108,146,38
[[ $(value StatusBar1.Bounds) == 0,*,29 ]] || fail "StatusBar1: $(value StatusBar1.Bounds)"
[[ $(value Label1.Bounds) == 168,24,* ]] || fail "Label1: $(value Label1.Bounds)"
close_window
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null

echo "window_test ($desktop): all passed"
