#!/usr/bin/env bash
# The viewer in a real window: a private X server, the simulated controller on
# loopback, and the zviewer program. Checks the window (title, size, the
# controller's root colour on screen), the save dialog the controller asks for
# (saved once, cancelled once), a clean exit on Ctrl+Q, exit code 6 with
# "Connection lost" when the controller goes away under --no-reconnect, and
# otherwise the dimmed last picture while the viewer reconnects, and the page
# of a new session once the controller is back; Ctrl+Alt+Shift+S shows and
# hides the statistics.
#   view_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"

# start_sim SCRIPT [PORT]: a controller that runs the script on every
# connection, on PORT or a free port.
start_sim() {
  local out="$WORK/sim-$1.out"
  "$SIM" --port "${2:-0}" --password "pw 1" --name "Window Test" --script "$WORK/$1" \
    --log "$WORK/sim.log" >"$out" 2>"$WORK/sim.err" &
  SIM_PID=$!
  wait_for 50 grep -qs "listening on" "$out" || fail "the simulated controller did not start"
  PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out")
}

# Once the session has started, the controller paints the root surface and
# sends a text file twice: each time the viewer asks where to save it (20134);
# a chosen place is confirmed with 20209, and then the data follows (20135).
cat >"$WORK/session.sim" <<'SCRIPT'
wait 20000
20117 0 i:0 cb:0x3366CC cb:0x3366CC b:0
20134 0 i:7 s:"" s:"" s:"" s:"*.txt"
wait 20209 60000
20135 0 i:5 i:0 i:5 d:68656C6C6F
20134 0 i:8 s:"" s:"" s:"" s:"*.txt"
SCRIPT
echo "wait 20000" >"$WORK/idle.sim"

find_window() { WID=$(xdotool search --name '^Marlo : Window Test$' 2>/dev/null | head -n1); [ -n "$WID" ]; }
find_dialog() { DID=$(xdotool search --name '^Save File$' 2>/dev/null | head -n1); [ -n "$DID" ]; }
# Presses a key in the save dialog, which must then close (the next dialog is
# another window).
dialog_key() {
  wait_for 100 find_dialog || fail "no save dialog"
  xdotool windowfocus --sync "$DID" 2>/dev/null
  xdotool key --clearmodifiers "$1"
  wait_for 50 bash -c "! xdotool getwindowname $DID >/dev/null 2>&1" || fail "the save dialog stayed open after $1"
}

# ---- run 1: the window, its picture, the save dialog, Ctrl+Q ---------------
start_sim session.sim
"$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw 1" --log-level info 2>"$WORK/viewer1.err" &
VIEWER=$!
wait_for 150 find_window || fail "no window titled 'Marlo : Window Test'"

eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 576 ] || fail "window is ${WIDTH}x${HEIGHT}, not 1024x576"

# A quarter into the window: outside the save dialog, which opens centred.
PROBE="1x1+$((X + WIDTH / 4))+$((Y + HEIGHT / 4))"
pixel_ok() { import -window root -crop "$PROBE" txt:- 2>/dev/null | grep -q "srgb(51,102,204)"; }
wait_for 100 pixel_ok ||
  fail "the window does not show the root colour #3366CC: $(import -window root -crop "$PROBE" txt:- 2>&1 | tail -n1)"

# The first file is saved where the dialog proposes; the second is cancelled.
dialog_key Return
saved() { [ "$(cat "$HOME/untitled.txt" 2>/dev/null)" = hello ]; }
wait_for 100 saved || fail "the first file was not saved as $HOME/untitled.txt"
dialog_key Escape
sleep 0.5
[ "$(grep -c 'recv .* id 20209 ' "$WORK/sim.log")" = 1 ] || fail "a cancelled save was confirmed to the controller"

quit_with_ctrl_q "$WID" "$VIEWER" "the viewer"
grep -q "zviewer: " "$WORK/viewer1.err" && fail "closing the window printed an error"

# ---- run 2: the controller goes away -------------------------------------
kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null
start_sim idle.sim
"$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw 1" --no-reconnect --log-level info 2>"$WORK/viewer2.err" &
VIEWER=$!
wait_for 150 find_window || fail "no window on the second run"
kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null
wait_for 150 bash -c "! kill -0 $VIEWER 2>/dev/null" || fail "the viewer did not notice the lost link"
wait "$VIEWER"
CODE=$?
[ "$CODE" = 6 ] || fail "a lost link exited with $CODE, not 6"
grep -q "Connection lost" "$WORK/viewer2.err" || fail "no 'Connection lost' message"

# ---- run 3: the controller goes away and comes back ------------------------
# A panel with rounded corners besides the root: the engine's buffers and
# shaders have drawn in the window when the lost-link screen takes it over.
cat >"$WORK/root.sim" <<'SCRIPT'
wait 20000
20117 0 i:0 cb:0x3366CC cb:0x3366CC b:0
20114 0 i:0 i:10 i:0x0FF00001 sr:600,300,200,100 sr:600,300,200,100 i:0 cb:0xF5F5F5 cb:0xF5F5F5 b:16
SCRIPT
start_sim root.sim
"$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw 1" --log-level info 2>"$WORK/viewer3.err" &
VIEWER=$!
wait_for 150 find_window || fail "no window on the third run"
wait_for 100 pixel_ok || fail "the third run does not show the root colour"
kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null
# The last picture stays, dimmed, under the panel; the viewer keeps running.
dimmed() { ! pixel_ok && kill -0 "$VIEWER" 2>/dev/null; }
wait_for 150 dimmed || fail "the lost link did not dim the picture, or the viewer ended"
wait_for 50 grep -q "reconnecting in" "$WORK/viewer3.err" || fail "no reconnect was scheduled"
sleep 1.5  # at least one attempt fails while the controller is away
start_sim root.sim "$PORT"
wait_for 150 pixel_ok || fail "the page did not come back with the controller"
grep -q "reconnected after" "$WORK/viewer3.err" || fail "the log does not say the link was reconnected"
[ "$(grep -c 'Session [0-9]* with' "$WORK/viewer3.err")" = 2 ] || fail "the second session was not started"
# Ctrl+Alt+Shift+S shows the statistics in the top left corner, and hides them.
eval "$(xdotool getwindowgeometry --shell "$WID")"
CORNER="1x1+$((X + 10))+$((Y + 10))"
corner_is_page() { import -window root -crop "$CORNER" txt:- 2>/dev/null | grep -q "srgb(51,102,204)"; }
corner_not_page() { ! corner_is_page; }
corner_is_page || fail "the top left corner does not show the page before the statistics"
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool key --clearmodifiers ctrl+alt+shift+s
wait_for 30 corner_not_page || fail "Ctrl+Alt+Shift+S did not show the statistics"
xdotool key --clearmodifiers ctrl+alt+shift+s
wait_for 30 corner_is_page || fail "Ctrl+Alt+Shift+S again did not hide the statistics"
quit_with_ctrl_q "$WID" "$VIEWER" "the reconnected viewer"

echo "PASS: window, picture, save dialog, Ctrl+Q, lost link and reconnect"
