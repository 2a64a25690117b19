#!/usr/bin/env bash
# A long list in a real window: a private X server, the simulated controller
# on loopback with a scroll view of 80 coloured rows, and the zviewer program.
# xdotool drags the list and holds it still before letting go (so it does not
# fling), then turns the wheel three notches. The controller acknowledges
# every offset report (20202) as a controller would; its log must show the
# drag's resting offset exactly, and the last report after the wheel must be
# three notches (48 px each) further on. The rows on the screen must agree
# with the last reported offset.
#   scroll_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"

# Row i's colour: red i * 29, green 0x40, blue 255 - red, so neighbours differ.
row_color() { local r=$(( ($1 * 29) & 255 )); printf '%02X40%02X' "$r" $((255 - r)); }

# Scroll view 40 at (100, 50), 300 x 400, content 300 x 4000 (80 rows of
# 50); the vertical bar enabled (0x10000), report step 0.
# Surface flags: kind | child records << 8 | alpha 255 << 20.
ROWS=""
for ((i = 0; i < 80; i++)); do
  c=0x$(row_color "$i")
  ROWS+=" i:$((100 + i)) i:0x0FF00001 sr:0,$((i * 50)),300,50 sr:0,$((i * 50)),300,50 i:0 cb:$c cb:$c b:0"
done
ACK="20120 0 i:40 i:0x100000 i:0 i:0"
{
  echo "wait 20000"
  echo "20117 0 i:0 cb:0x202020 cb:0x202020 b:0"
  echo "20114 0 i:0 i:40 i:0x0FF05005 sr:100,50,300,400 sr:100,50,300,400 i:0x10000 i:300 i:4000 i:300 i:4000 i:0x0A020505 i:0 i:0 i:0 i:0 i:0 i:0 i:0$ROWS"
  # The controller answers every report, the first after a minute at most.
  echo "wait 20202 60000"
  echo "$ACK"
  for ((i = 0; i < 12; i++)); do echo "wait 20202 60000"; echo "$ACK"; done
} >"$WORK/list.sim"

"$SIM" --port 0 --password "pw" --name "Scroll Test" --script "$WORK/list.sim" \
  --log "$WORK/sim.log" >"$WORK/sim.out" 2>"$WORK/sim.err" &
wait_for 50 grep -qs "listening on" "$WORK/sim.out" || fail "the simulated controller did not start"
PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.out")

"$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw" --log-level info 2>"$WORK/viewer.err" &
VIEWER=$!
find_window() { WID=$(xdotool search --name '^Marlo : Scroll Test$' 2>/dev/null | head -n1); [ -n "$WID" ]; }
wait_for 150 find_window || fail "no window titled 'Marlo : Scroll Test'"

source "$(dirname "$0")/window_probes.sh"
# The y offsets of the viewer's 20202 reports so far, one a line, after
# checking each names view 40 under the root in orientation 0 at x 0.
offsets() {
  sed -n 's/^recv +[0-9]* ms id 20202 sender [0-9]* len [0-9]* data \([0-9a-f]*\)$/\1/p' "$WORK/sim.log" |
    while read -r d; do
      [ "${d:0:32}" = "00000000280000000000000000000000" ] ||
        { echo "bad:$d"; continue; }
      local h=${d:32:8}
      local v=$(( 16#${h:6:2}${h:4:2}${h:2:2}${h:0:2} ))
      (( v >= 2147483648 )) && v=$(( v - 4294967296 ))
      echo "$v"
    done
}
count() { [ "$(offsets | wc -l)" -ge "$1" ]; }
last_offset() { offsets | tail -n1; }
# Rows seen at the view's top: the row under view y must be (y - offset) / 50.
rows_agree() {
  local off=$1 y
  for y in 4 8 30 390; do
    near 250 $((50 + y)) "$(row_color $(( (y - off) / 50 )))" 4 || return 1
  done
}

wait_for 100 rows_agree 0 || fail "the list did not appear: $(pixel 250 54)"

# Drag up by 250 px in small steps, hold still, let go: no fling.
xdotool mousemove --window "$WID" 250 400 mousedown 1
for ((y = 390; y >= 150; y -= 10)); do
  xdotool mousemove --window "$WID" 250 "$y"
  sleep 0.02
done
sleep 0.4
xdotool mouseup 1
wait_for 50 count 1 || fail "no offset reported after the drag"
sleep 0.5
GOT=$(offsets)
[ "$GOT" = "-250" ] || fail "the drag reported '$GOT', expected -250"
wait_for 30 rows_agree -250 || fail "the rows on the screen do not show offset -250: $(pixel 250 54) $(pixel 250 58)"

# Three notches down, each 48 px, eased; the controller answers each report.
xdotool mousemove --window "$WID" 250 300 click --repeat 3 --delay 60 5
final() { [ "$(last_offset)" = "-394" ]; }
wait_for 50 final || fail "the wheel's last report is '$(last_offset)', expected -394; all: $(offsets | tr '\n' ' ')"
sleep 0.5
[ "$(last_offset)" = "-394" ] || fail "reports went on past -394: $(offsets | tr '\n' ' ')"
# Every report of the wheel lies between the drag's offset and the final one.
offsets | tail -n +2 | while read -r v; do
  (( v <= -250 && v >= -394 )) || fail "a wheel report out of range: $v"
done || exit 1
wait_for 30 rows_agree -394 || fail "the rows on the screen do not show offset -394: $(pixel 250 54) $(pixel 250 58)"

quit_with_ctrl_q "$WID" "$VIEWER" "the viewer"
echo "PASS: a list dragged and wheeled in a window"
