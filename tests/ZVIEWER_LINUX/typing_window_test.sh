#!/usr/bin/env bash
# Typing in a real window: a private X server whose keyboard has dead keys
# (US international: Shift+' then u gives ü), the simulated controller on
# loopback asking for a room's name with the text-entry dialog (20132), and
# the zviewer program. xdotool types "Küche 2" over the selected initial
# text, the ü through the dead key, and presses Return; the controller's log
# must hold the one 20208 with the entry ID, accepted 1 and the text as
# 16-bit characters, byte for byte.
# The keys are those of the map, the dead key by its keycode: given a keysym
# the map lacks, xdotool binds it to a spare keycode for the moment of the
# press and unbinds it after, and a viewer that reads the press later finds
# nothing there. The viewer is paused while the keys go in, so that it reads
# them all late, as a busy viewer would.
#   typing_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"
command -v setxkbmap >/dev/null || { echo "SKIP: setxkbmap is not installed"; exit 77; }
setxkbmap -layout us -variant intl 2>"$WORK/setxkbmap.err" || fail "no US international keyboard map"

# The keycode of the key whose Shift level gives keysym $1, from the map the
# server holds now.
shift_keycode() {
  xkbcomp -xkb "$DISPLAY" - 2>/dev/null | awk -v sym="$1" '
    /^ *<[^>]+> *= *[0-9]+;/ { code[$1] = $3 + 0; next }
    /^ *key <[^>]+>/ { key = $2 }
    key != "" && /\[/ {
      list = $0; sub(/.*\[/, "", list); sub(/\].*/, "", list)
      if (split(list, levels, ",") >= 2) {
        level = levels[2]; gsub(/ /, "", level)
        if (level == sym && key in code) { print code[key]; exit }
      }
    }
    /};/ { key = "" }'
}
DEAD_DIAERESIS=$(shift_keycode dead_diaeresis)
[ -n "$DEAD_DIAERESIS" ] || fail "the keyboard map has no Shift+key for dead_diaeresis"
# Dead keys are composed by the X input method of a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

source "$(dirname "$0")/entry_dialog.sh"
open_entry "Typing Test" 4242 "Kitchen"

xdotool windowfocus --sync "$WID" 2>/dev/null
kill -STOP "$VIEWER"
xdotool key --delay 60 shift+k "shift+$DEAD_DIAERESIS" u c h e space 2
kill -CONT "$VIEWER"
sleep 0.3
xdotool key Return

# ID 4242, accepted, 14 bytes of 16-bit characters: K ü c h e space 2.
expect_one_result 9210000001000000""0e0000804b00fc0063006800650020003200""0000

quit_with_ctrl_q "$WID" "$VIEWER" "the viewer"
echo "PASS: a line of text typed with a dead key reached the controller"
