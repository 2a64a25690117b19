#!/usr/bin/env bash
# Typing in a real window: a private X server whose keyboard has dead keys
# (US international: Shift+' then u gives ü), the simulated controller on
# loopback asking for a room's name with the text-entry dialog (20132), and
# the zviewer program. xdotool types "Küche 2" over the selected initial
# text, the ü through the dead key, and presses Return; the controller's log
# must hold the one 20208 with the entry ID, accepted 1 and the text as
# 16-bit characters, byte for byte.
#   typing_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"
command -v setxkbmap >/dev/null || { echo "SKIP: setxkbmap is not installed"; exit 77; }
setxkbmap -layout us -variant intl 2>"$WORK/setxkbmap.err" || fail "no US international keyboard map"
# Dead keys are composed by the X input method of a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

cat >"$WORK/entry.sim" <<'SCRIPT'
wait 20000
20117 0 i:0 cb:0x202020 cb:0x202020 b:0
20132 0 i:4242 s:"Rename the room" s:"Kitchen" i:0 i:0 i:0 i:0
wait 20208 60000
SCRIPT

"$SIM" --port 0 --password "pw" --name "Typing Test" --script "$WORK/entry.sim" \
  --log "$WORK/sim.log" >"$WORK/sim.out" 2>"$WORK/sim.err" &
wait_for 50 grep -qs "listening on" "$WORK/sim.out" || fail "the simulated controller did not start"
PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.out")

"$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw" --log-level info 2>"$WORK/viewer.err" &
VIEWER=$!
find_window() { WID=$(xdotool search --name '^Marlo : Typing Test$' 2>/dev/null | head -n1); [ -n "$WID" ]; }
wait_for 150 find_window || fail "no window titled 'Marlo : Typing Test'"
# The dialog slides in once the session stands.
sent_entry() { grep -qs "id 20132" "$WORK/sim.log"; }
wait_for 100 sent_entry || fail "the controller never asked for the text"
sleep 0.8

xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool key --delay 60 shift+k dead_diaeresis u c h e space 2
sleep 0.3
xdotool key Return
result() { sed -n 's/^recv +[0-9]* ms id 20208 sender [0-9]* len [0-9]* data \([0-9a-f]*\)$/\1/p' "$WORK/sim.log"; }
got_result() { [ -n "$(result)" ]; }
wait_for 50 got_result || fail "no 20208 came back"

# ID 4242, accepted, 14 bytes of 16-bit characters: K ü c h e space 2.
EXPECTED=9210000001000000""0e0000804b00fc0063006800650020003200""0000
GOT=$(result)
[ "$GOT" = "$EXPECTED" ] || fail "20208 differs:
got:      $GOT
expected: $EXPECTED"
[ "$(result | wc -l)" = 1 ] || fail "more than one 20208: $(result)"

quit_with_ctrl_q "$WID" "$VIEWER" "the viewer"
echo "PASS: a line of text typed with a dead key reached the controller"
