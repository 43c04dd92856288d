#!/usr/bin/env bash
# The real window program driven with the keyboard and the mouse (xdotool) on
# an X server of its own, bare or under a window manager (openbox): the focus
# at start-up, Enter on the focused button, a path typed in the file dialog
# and Enter while its completion list shows, one click on "Traitement", and
# under the window manager the frame and its close box.
#   window_keys.sh KORVANE SOURCE.sdf EXPECTED.asc bare|openbox
set -u
korvane=$(realpath "$1") source=$2 expected=$3 desktop=$4

for tool in xvfb-run xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "window_keys: $tool is missing" >&2; exit 1; }
done
if [[ $desktop == openbox ]] && ! command -v openbox >/dev/null; then
  echo "window_keys: openbox is missing (Debian package openbox)" >&2
  exit 1
fi
if [[ -z ${KORVANE_KEYS_X:-} ]]; then
  KORVANE_KEYS_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d) || exit 1
pid= wm=
finish() {
  local status=$?
  # Only the programs this script started.
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  [[ -n $wm ]] && kill "$wm" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 1' HUP INT TERM

fail() {
  echo "window_keys ($desktop): $*" >&2
  exit 1
}
# Waits a bounded while (10 s) for a command to succeed.
wait_until() {
  local tries=0
  until "$@"; do
    ((tries++ < 100)) || return 1
    sleep 0.1
  done
}
# The program's windows on the screen, one per line: "ID TITLE".
shown() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}
titled() { shown | grep -qx "[0-9]* $1"; }
only_the_window() { [[ $(shown) == "$1 $2" ]]; }
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
# Waits until the box titled $1 has the keyboard focus: a key pressed before
# goes to the window under it (seen on a loaded machine without a window
# manager, where the box takes the focus itself a moment after it shows).
box_focused() {
  local id
  id=$(shown | awk -v t="$1" 'substr($0, index($0, " ") + 1) == t { print $1; exit }')
  wait_until focused "$id" || fail "the box « $1 » never had the keyboard focus; on the screen:"$'\n'"$(shown)"
}
# After a box, a window manager gives the keyboard focus back to the window;
# on a bare X server no one does, so the script does it there.
focus_back() {
  [[ $desktop == bare ]] && xdotool windowfocus "$window" 2>/dev/null
  wait_until focused "$window" || fail "the window never had the keyboard focus back"
}
# With KORVANE_KEYS_SHOT=PREFIX, the screen is saved at the failure box and
# after it, by ImageMagick's import or the command in KORVANE_SHOOT (given
# the file's name).
# « Fichier source » (it has the focus), Enter: the dialog opens on the board
# chosen last; Enter chooses it, Enter answers Oui to the replace question,
# and the focus is back in the window, on « Traitement ».
choose_the_board_again() {
  xdotool key Return
  wait_until titled Ouvrir || fail "Enter opened no dialog; on the screen:"$'\n'"$(shown)"
  local dialog
  dialog=$(shown | awk '$2 == "Ouvrir" { print $1; exit }')
  wait_until focused "$dialog" || fail "the dialog never had the keyboard focus"
  xdotool key Return
  wait_until titled Information || fail "no replace question; on the screen:"$'\n'"$(shown)"
  box_focused Information
  xdotool key Return
  wait_until only_the_window "$window" "Korvane : $netlist" ||
    fail "after the question, on the screen:"$'\n'"$(shown)"
  focus_back
}
shoot() { ${KORVANE_SHOOT:-import -window root} "$1" 2>/dev/null || echo "window_keys: no screenshot $1" >&2; }
matches() { [[ -e $1 ]] && cmp -s "$1" "$expected"; }
# Ended but not yet waited for counts as ended.
running() { ps -o stat= -p "$pid" | grep -qv '^Z'; }

if [[ $desktop == openbox ]]; then
  openbox >"$work/openbox.log" 2>&1 &
  wm=$!
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_until managed || fail "openbox did not start: $(cat "$work/openbox.log")"
fi

# A path xdotool can type on any keyboard map; its folder holds one netlist,
# so the completion list has one line, "alim.sdf".
mkdir "$work/wm"
netlist=$work/wm/alim.sdf
result=$work/wm/alim.asc
cp "$source" "$netlist"

(cd "$work" && QT_QPA_PLATFORM=xcb exec "$korvane") >"$work/log" 2>&1 &
pid=$!
wait_until titled Korvane || fail "no window; the program said: $(cat "$work/log")"
window=$(shown | awk '$2 == "Korvane" { print $1; exit }')

echo "window_keys ($desktop): the keyboard focus is in the window at start-up"
wait_until focused "$window" || fail "the window never had the keyboard focus"
if [[ $desktop == openbox ]]; then
  # A frame with a title bar, and the buttons of a sizeable main window.
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)/\1 \2 \3 \4/p')
  ((${top:-0} > 0)) || fail "no title bar: $(xprop -id "$window" _NET_FRAME_EXTENTS)"
  actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
  for action in CLOSE MINIMIZE MAXIMIZE_HORZ RESIZE; do
    [[ $actions == *_NET_WM_ACTION_$action* ]] || fail "the frame offers no $action: $actions"
  done
fi

echo "window_keys ($desktop): Enter on \"Fichier source\" opens the file dialog"
xdotool key Return
wait_until titled Ouvrir || fail "Enter opened no dialog; on the screen:"$'\n'"$(shown)"
dialog=$(shown | awk '$2 == "Ouvrir" { print $1; exit }')
wait_until focused "$dialog" || fail "the dialog never had the keyboard focus"

echo "window_keys ($desktop): a typed path, Enter while the completion list shows"
xdotool type --delay 20 "$netlist"
list_up() { [[ $(shown | grep -cv " Ouvrir$\| Korvane$") -ge 1 ]]; }
wait_until list_up || fail "no completion list; on the screen:"$'\n'"$(shown)"
xdotool key Return
wait_until only_the_window "$window" "Korvane : $netlist" ||
  fail "after the dialog, on the screen (the window first):"$'\n'"$(shown)"

echo "window_keys ($desktop): one click on \"Traitement\" converts"
# The button's middle, in the window's own coordinates.
xdotool mousemove --window "$window" 56 84 click 1
wait_until matches "$result" || fail "no conversion after one click on \"Traitement\""

echo "window_keys ($desktop): the same board again: Fichier source, Enter, Oui, Enter"
printf 'ancien\r\n' >"$result"
# "Traitement" went grey after the conversion: the focus is on "Fichier
# source", and the dialog opens on the board chosen last.
choose_the_board_again
# The focus went to "Traitement": Enter converts.
xdotool key Return
wait_until matches "$result" || fail "Enter after the choice did not convert"

echo "window_keys ($desktop): the schematic changed since: the board's changes in a box"
# R1 another value, and no longer on N1.
sed -e 's/^R1,10k,10k,/R1,22k,22k,/' -e 's/^N1,3/N1,2/' -e '/^R1,PS,2/d' "$source" >"$netlist"
focus_back
choose_the_board_again
xdotool key Return
changes="Changements depuis la dernière conversion"
wait_until titled "$changes" || fail "no changes box; on the screen:"$'\n'"$(shown)"
box_focused "$changes"
[[ -n ${KORVANE_KEYS_SHOT:-} ]] && { sleep 0.5; shoot "$KORVANE_KEYS_SHOT-$desktop-changes.png"; }
# OK has the focus: Enter closes the box.
xdotool key Return
wait_until only_the_window "$window" "Korvane : $netlist" ||
  fail "after the changes box, on the screen:"$'\n'"$(shown)"
grep -q 'R1 22k@RES40' "$result" || fail "the edited board was not converted: $(cat "$result")"
focus_back

echo "window_keys ($desktop): a failing conversion shows why in a box, the old file stays"
printf 'ancien\r\n' >"$result"
printf 'ISIS\r\n*PARTLIST,1\r\nR1,10k\r\n' >"$netlist"
choose_the_board_again
xdotool key Return
# The error box is titled after the program's file.
wait_until titled korvane || fail "no error box; on the screen:"$'\n'"$(shown)"
box_focused korvane
if [[ -n ${KORVANE_KEYS_SHOT:-} ]]; then
  sleep 0.5
  shoot "$KORVANE_KEYS_SHOT-$desktop.png"
fi
xdotool key Return
wait_until only_the_window "$window" "Korvane : $netlist" ||
  fail "after the error box, on the screen:"$'\n'"$(shown)"
[[ $(cat "$result") == $'ancien\r' ]] || fail "a failed conversion changed $result"
if [[ -n ${KORVANE_KEYS_SHOT:-} ]]; then
  sleep 0.3
  shoot "$KORVANE_KEYS_SHOT-$desktop-status.png"
fi

echo "window_keys ($desktop): a part without a package, left out on Enter"
# "Traitement" stayed enabled after the failure, and keeps the focus.
focus_back
printf 'ISIS\r\n*PARTLIST,2\r\nR1,10k,10k,PACKAGE=RES40\r\nV1,VSINE,VSINE,AMPL=1\r\n\r\n*NETLIST,1\r\nN1,2\r\nR1,PS,1\r\nV1,PS,+\r\n\r\n' >"$netlist"
xdotool key Return
wait_until titled korvane || fail "no question; on the screen:"$'\n'"$(shown)"
box_focused korvane
[[ -n ${KORVANE_KEYS_SHOT:-} ]] && { sleep 0.5; shoot "$KORVANE_KEYS_SHOT-$desktop-question.png"; }
xdotool key Return
wait_until titled Attention || fail "no « Attention » box after Oui; on the screen:"$'\n'"$(shown)"
box_focused Attention
[[ -n ${KORVANE_KEYS_SHOT:-} ]] && { sleep 0.5; shoot "$KORVANE_KEYS_SHOT-$desktop-left-out.png"; }
xdotool key Return
wait_until only_the_window "$window" "Korvane : $netlist" ||
  fail "after the box, on the screen:"$'\n'"$(shown)"
grep -q 'R1 10k@RES40' "$result" && ! grep -q V1 "$result" ||
  fail "V1 was not left out of $result: $(cat "$result")"

if [[ $desktop == openbox ]]; then
  echo "window_keys ($desktop): the close box ends the program"
  # The close box is the last of the title bar, at its right end.
  eval "$(xwininfo -id "$window" | sed -n \
    's/.*Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p; s/.*Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p; s/.*Width: *\([0-9]*\)/w=\1/p')"
  xdotool mousemove $((x + w + right - top / 2 - 1)) $((y - top / 2)) click 1
  wait_until eval '! running' || fail "the close box did not end the program"
  wait "$pid"
  status=$?
  pid=
  ((status == 0)) || fail "the program ended with status $status: $(cat "$work/log")"
fi
echo "window_keys ($desktop): all passed"
