#!/usr/bin/env bash
# The desktop's clipboard and primary selection around the text-entry dialog,
# in a real window under a private X server. The simulated controller asks
# for a room's name with "Küche" as the initial text, which the dialog
# selects; Ctrl+C must put "Küche" on both the clipboard and the primary
# selection (read back with xclip). Then xclip owns the clipboard with
# "Grüße aus 東京" and a line break, Ctrl+V puts that over the selection (the
# line break left out), a middle click adds the primary selection's "!", and
# Return sends the one 20208 with the exact 16-bit characters.
#   clipboard_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"
command -v xclip >/dev/null || { echo "SKIP: xclip is not installed"; exit 77; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

source "$(dirname "$0")/entry_dialog.sh"
open_entry "Clipboard Test" 4243 "K\\xFCche"
xdotool windowfocus --sync "$WID" 2>/dev/null

# Copy: the viewer owns both selections and hands them out while it runs.
xdotool key --clearmodifiers ctrl+c
holds() { [ "$(xclip -o -selection "$1" -t UTF8_STRING 2>/dev/null)" = "Küche" ]; }
wait_for 30 holds clipboard || fail "Ctrl+C did not put the selection on the clipboard: '$(xclip -o -selection clipboard 2>&1)'"
holds primary || fail "Ctrl+C did not set the primary selection: '$(xclip -o -selection primary 2>&1)'"

# Paste: xclip serves the clipboard from the foreground, as this shell's job.
printf 'Grüße aus 東京\n' >"$WORK/paste.txt"
xclip -quiet -selection clipboard -i "$WORK/paste.txt" >"$WORK/xclip-clipboard.out" 2>&1 &
wait_for 30 bash -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "Grüße aus 東京" ]' ||
  fail "xclip did not take the clipboard"
xdotool key --clearmodifiers ctrl+v
printf '!' >"$WORK/primary.txt"
xclip -quiet -selection primary -i "$WORK/primary.txt" >"$WORK/xclip-primary.out" 2>&1 &
wait_for 30 bash -c '[ "$(xclip -o -selection primary 2>/dev/null)" = "!" ]' || fail "xclip did not take the primary selection"
xdotool mousemove --window "$WID" 20 20 click 2
sleep 0.3
xdotool key Return

# ID 4243, accepted, 26 bytes of 16-bit characters: G r ü ß e space a u s
# space 東 京 !, and two bytes of padding.
expect_one_result 93100000""01000000""1a000080""4700""7200""fc00""df00""6500""2000""6100""7500""7300""2000""7167""ac4e""2100""0000

quit_with_ctrl_q "$WID" "$VIEWER" "the viewer"
echo "PASS: copy filled both selections; a paste and a middle click reached the controller"
