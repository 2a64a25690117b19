#!/usr/bin/env bash
# Buttons in a real window: a private X server, the simulated controller on
# loopback with a page of two buttons whose faces are made by a shaded
# primitive (format 11 images), and the zviewer program. xdotool presses the
# auto-repeating button and holds it until one repeat was reported, then
# drags the slider to the right, past its end and back; the controller's log
# must show exactly the 20201 and 20207 messages that calls for, byte for
# byte. How many repeats come before the release reaches the viewer depends
# on how busy the machine is: the press must be followed by at least one
# identical repeat, and repeats beyond the first are counted apart. The
# pressed face is checked on the screen while the button is held.
#   button_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"

# 32-bit little-endian hex of a number.
le32() { printf '%02X%02X%02X%02X' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }

# A template of 1 x 1 pixel: a main map whose one pixel is inside the shape
# (coverage 16, no shading), no edge map.
MAP=01000100010001001000000050F0
TEMPLATE=$(le32 14)$(le32 0)$(le32 1)$(le32 1)$MAP
# Images made by primitive 400: colours go with red and blue swapped, alpha
# 255, the template's height. Blue for the normal face, red for the pressed.
BLUE=$(le32 400)$(le32 0xFF0000)$(le32 0xFF0000)$(le32 255)$(le32 0)
RED=$(le32 400)$(le32 0x0000FF)$(le32 0x0000FF)$(le32 255)$(le32 0)

# Button 30 at (100, 100), 120 x 60: reports press and release, repeats
# (attributes 0x400 | 0x400000 | 0x800000 | 0x1000000). Slider 31, 20 x 40,
# in container 32 at (100, 300), 220 x 40: horizontal (0x2000000).
# Surface flags: kind | child records << 8 | alpha 255 << 20.
cat >"$WORK/page.sim" <<SCRIPT
wait 20000
20117 0 i:0 cb:0x202020 cb:0x202020 b:0
20173 0 i:400 i:0 i:10 i:$(( ${#TEMPLATE} / 2 )) d:$TEMPLATE w:0 w:0 w:0 i:0 w:0 w:0 w:0 w:0 w:0
20110 0 i:300 i:0 i:11 i:20 d:$BLUE
20110 0 i:301 i:0 i:11 i:20 d:$RED
20114 1 i:0 i:30 i:0x0FF00004 sr:100,100,120,60 sr:100,100,120,60 i:0x01C00400 i:300 i:301 i:0 i:300 i:301 i:0 \
  i:0 i:32 i:0x0FF00100 sr:100,300,220,40 sr:100,300,220,40 i:0 \
    i:31 i:0x0FF00004 sr:0,0,20,40 sr:0,0,20,40 i:0x02000000 i:300 i:301 i:0 i:300 i:301 i:0
SCRIPT

"$SIM" --port 0 --password "pw" --name "Button Test" --script "$WORK/page.sim" \
  --log "$WORK/sim.log" >"$WORK/sim.out" 2>"$WORK/sim.err" &
wait_for 50 grep -qs "listening on" "$WORK/sim.out" || fail "the simulated controller did not start"
PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.out")

"$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw" --log-level info 2>"$WORK/viewer.err" &
VIEWER=$!
find_window() { WID=$(xdotool search --name '^Marlo : Button Test$' 2>/dev/null | head -n1); [ -n "$WID" ]; }
wait_for 150 find_window || fail "no window titled 'Marlo : Button Test'"

source "$(dirname "$0")/window_probes.sh"
# The viewer's 20201 and 20207 messages so far, one "id data" per line.
reports() { sed -n 's/^recv +[0-9]* ms id \(2020[17]\) sender [0-9]* len [0-9]* data \([0-9a-f]*\)$/\1 \2/p' "$WORK/sim.log"; }
count() { [ "$(reports | wc -l)" -ge "$1" ]; }

wait_for 100 near 160 130 0000FE 3 || fail "the button's normal face did not appear: $(pixel 160 130)"
near 110 320 0000FE 3 || fail "the slider did not appear: $(pixel 110 320)"

# Press and hold until the first repeat came, then let go.
xdotool mousemove --window "$WID" 160 130 mousedown 1
wait_for 50 count 1 || fail "no press reported"
wait_for 20 near 160 130 FE0000 3 || fail "the pressed face did not show: $(pixel 160 130)"
wait_for 50 count 2 || fail "no repeat reported"
xdotool mouseup 1
wait_for 50 count 3 || fail "no release reported"
wait_for 30 near 160 130 0000FE 3 || fail "the normal face did not come back: $(pixel 160 130)"

# Drag the slider: 50 to the right, far past the end (200), back to 100.
xdotool mousemove --window "$WID" 110 320 mousedown 1
n=3
for x in 160 700 210; do
  xdotool mousemove --window "$WID" "$x" 320
  n=$((n + 1))
  wait_for 50 count "$n" || fail "no position reported for the move to $x"
done
xdotool mouseup 1
sleep 0.3

B=000000001e000000
P=200000001f000000
EXPECTED="20201 ${B}01000000
20201 ${B}01000000
20201 ${B}00000000
20207 ${P}$(le32 50 | tr A-F a-f)0000000000
20207 ${P}$(le32 200 | tr A-F a-f)0000000000
20207 ${P}$(le32 100 | tr A-F a-f)0000000000"
ALL=$(reports)
# Repeats after the first one (identical lines) are dropped for the comparison.
GOT=$(printf '%s\n' "$ALL" | awk -v r="20201 ${B}01000000" '$0 == r { if (++n > 2) next } { print }')
[ "$GOT" = "$EXPECTED" ] || fail "reports differ:
got:
$ALL
expected:
$EXPECTED"

quit_with_ctrl_q "$WID" "$VIEWER" "the viewer"
echo "PASS: buttons and a slider in a window"
