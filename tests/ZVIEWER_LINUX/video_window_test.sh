#!/usr/bin/env bash
# Live video in a real window: a private X server, the test camera
# (gst-rtsp-server, bars scrolling sideways), the simulated controller with
# a page holding a camera pane, and the zviewer program. Two screenshots a
# moment apart differ inside the pane and agree outside it; then the window
# is closed with Ctrl+Q.
#   video_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2
CAMERA="$(dirname "$0")/../support/rtsp_camera.py"

[ -x /usr/bin/python3 ] || { echo "SKIP: /usr/bin/python3 is missing"; exit 77; }
source "$(dirname "$0")/xvfb_session.sh"

# The camera: its first line names its ports, or why it cannot run. It ends
# when its input closes, which this shell holds open until it exits.
mkfifo "$WORK/camera.in"
exec 4<>"$WORK/camera.in"
/usr/bin/python3 "$CAMERA" 0 <"$WORK/camera.in" >"$WORK/camera.out" 2>"$WORK/camera.err" &
wait_for 300 grep -qs -e '^PORTS' -e '^SKIP' "$WORK/camera.out" || fail "the camera did not start"
if grep -qs '^SKIP' "$WORK/camera.out"; then
  echo "SKIP: $(sed -n 's/^SKIP //p' "$WORK/camera.out")"
  exit 77
fi
CAMERA_PORT=$(sed -n 's/^PORTS \([0-9]*\).*/\1/p' "$WORK/camera.out")

# The pane at (100, 60), 640 x 480, on a dark grey root.
cat >"$WORK/page.sim" <<SCRIPT
wait 20000
20117 0 i:0 cb:0x202020 cb:0x202020 b:0
video 0 40 100,60,640,480 rtsp://127.0.0.1:$CAMERA_PORT/moving transport=1
SCRIPT

"$SIM" --port 0 --password "pw" --name "Video Test" --script "$WORK/page.sim" \
  --log "$WORK/sim.log" >"$WORK/sim.out" 2>"$WORK/sim.err" &
wait_for 50 grep -qs "listening on" "$WORK/sim.out" || fail "the simulated controller did not start"
PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.out")

"$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw" --log-level info 2>"$WORK/viewer.err" &
VIEWER=$!
find_window() { WID=$(xdotool search --name '^Marlo : Video Test$' 2>/dev/null | head -n1); [ -n "$WID" ]; }
wait_for 150 find_window || fail "no window titled 'Marlo : Video Test'"

source "$(dirname "$0")/window_probes.sh"

# Video has come when the viewer says so.
wait_for 200 grep -qs ' id 20217 .* data 000000002800000001000000' "$WORK/sim.log" ||
  fail "the viewer did not report video (20217 with 1)"
sleep 1

# The pane and a strip of the screen below it, twice.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  import -window root -crop "640x480+$((X + 100))+$((Y + 60))" "$WORK/pane$1.rgb" 2>/dev/null
  import -window root -crop "900x30+$((X + 20))+$((Y + 545))" "$WORK/below$1.rgb" 2>/dev/null
}
shot 1
sleep 0.5
shot 2
[ -s "$WORK/pane1.rgb" ] && [ -s "$WORK/pane2.rgb" ] || fail "no screenshots"
cmp -s "$WORK/pane1.rgb" "$WORK/pane2.rgb" && fail "the pane did not change in half a second"
cmp -s "$WORK/below1.rgb" "$WORK/below2.rgb" || fail "the screen outside the pane changed"
near 20 560 202020 2 || fail "outside the pane: $(pixel 20 560), want 202020"

quit_with_ctrl_q "$WID" "$VIEWER" "the viewer"
echo "PASS: moving video in a window"
