#!/usr/bin/env bash
# The viewer as a desktop application under a private X server:
#  1. zviewer --demo: the demo page is on screen, a tap on a tab changes the
#     page, the Climate page's + key shows another face while pressed and
#     its own again once let go, Ctrl+Q ends the program with 0;
#  2. zviewer (the connect window), its locator pointed at a simulated
#     controller that answers discovery on loopback: the controller is listed,
#     choosing it and pressing Connect opens its viewer window; closing the
#     viewer brings the connect window back; an attempt on a server that
#     never answers is given up with Esc; Ctrl+Q there quits with 0.
#   app_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"

# The demo's tabs and the pixel that tells its pages apart:
#   tab N X Y / probe N X Y RRGGBB / key X Y (the + key's face)
"$SIM" --demo-layout >"$WORK/layout" 2>"$WORK/layout.err" || fail "no demo layout"
tab_xy() { awk -v n="$1" '$1 == "tab" && $2 == n { print $3, $4 }' "$WORK/layout"; }
probe() { awk -v n="$1" '$1 == "probe" && $2 == n { print $3, $4, $5 }' "$WORK/layout"; }

find_named() { xdotool search --name "$1" 2>/dev/null | head -n1; }
# pixel WID X Y: the window's pixel as RRGGBB.
pixel() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "1x1+$((X + $2))+$((Y + $3))" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}
page_shows() { # WID N
  local px py rgb; read -r px py rgb <<<"$(probe "$2")"
  [ "$(pixel "$1" "$px" "$py")" = "$rgb" ]
}

# ---- 1: the demo -------------------------------------------------------------
"$ZVIEWER" --demo --log-level info >"$WORK/demo.out" 2>"$WORK/demo.err" &
VIEWER=$!
wait_for 150 bash -c "xdotool search --name '^Marlo : Corvin Demo$' >/dev/null 2>&1" ||
  fail "no window titled 'Marlo : Corvin Demo'"
WID=$(find_named '^Marlo : Corvin Demo$')
wait_for 100 page_shows "$WID" 0 || fail "the demo's first page is not on screen"
read -r TX TY <<<"$(tab_xy 1)"
xdotool mousemove --window "$WID" "$TX" "$TY" click 1
wait_for 50 page_shows "$WID" 1 || fail "a tap on the second tab did not change the page"
read -r TX TY <<<"$(tab_xy 3)"
xdotool mousemove --window "$WID" "$TX" "$TY" click 1
wait_for 50 page_shows "$WID" 3 || fail "a tap on the fourth tab did not change the page"
# The + key: its face while held differs from its face at rest, which
# comes back once the press has faded.
read -r TX TY <<<"$(tab_xy 2)"
xdotool mousemove --window "$WID" "$TX" "$TY" click 1
wait_for 50 page_shows "$WID" 2 || fail "a tap on the third tab did not change the page"
read -r KX KY <<<"$(awk '$1 == "key" { print $2, $3 }' "$WORK/layout")"
sleep 0.3
RESTING=$(pixel "$WID" "$KX" "$KY")
key_is() { [ "$(pixel "$WID" "$KX" "$KY")" "$1" "$RESTING" ]; }
xdotool mousemove --window "$WID" "$KX" "$KY" mousedown 1
wait_for 30 key_is != || fail "the + key looks the same pressed: $RESTING"
PRESSED=$(pixel "$WID" "$KX" "$KY")
xdotool mouseup 1
wait_for 30 key_is = || fail "the + key did not come back from $PRESSED to $RESTING"
quit_with_ctrl_q "$WID" "$VIEWER" "the demo"

# ---- 2: the connect window -----------------------------------------------------
"$SIM" --port 0 --password "" --name "Hall Controller" --announce 0 \
  >"$WORK/sim.out" 2>"$WORK/sim.err" &
SIM_PID=$!
wait_for 50 grep -qs "announcing on" "$WORK/sim.out" || fail "the simulated controller does not announce itself"
UDP=$(sed -n 's/.*announcing on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.out")

"$ZVIEWER" --locator "127.0.0.1:$UDP" --log-level info >"$WORK/app.out" 2>"$WORK/app.err" &
APP=$!
wait_for 150 bash -c "xdotool search --name '^Marlo$' >/dev/null 2>&1" || fail "no connect window"
CID=$(find_named '^Marlo$')
wait_for 50 grep -q 'Found "Hall Controller"' "$WORK/app.err" || fail "the announced controller was not listed"
# Window coordinates of the first row of the list and of the Connect button.
ROW_X=100 ROW_Y=58 CONNECT_X=122 CONNECT_Y=385
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
connect_to_row() {
  click "$CID" "$ROW_X" "$ROW_Y"
  sleep 0.3
  click "$CID" "$CONNECT_X" "$CONNECT_Y"
  wait_for 100 bash -c "xdotool search --onlyvisible --name '^Marlo : Hall Controller$' >/dev/null 2>&1" ||
    fail "choosing the listed controller and Connect did not open its viewer"
}
connect_to_row
grep -q "Connection Successful" "$WORK/app.out" || fail "no 'Connection Successful' on stdout"
VID=$(find_named '^Marlo : Hall Controller$')
xdotool windowfocus --sync "$VID" 2>/dev/null
xdotool key --clearmodifiers ctrl+q
wait_for 100 grep -q "Viewer Window Closed..." "$WORK/app.out" || fail "closing the viewer did not return to the connect page"
kill -0 "$APP" 2>/dev/null || fail "closing the viewer ended the application"
wait_for 50 bash -c "xdotool search --onlyvisible --name '^Marlo$' >/dev/null 2>&1" || fail "the connect window did not come back"

# Again, and this time the controller goes away while the viewer is open.
connect_to_row
kill "$SIM_PID"; wait "$SIM_PID" 2>/dev/null
# The first session's close already wrote "Connection Closed": count them. The
# page's status then says why the link ended, not just that it did.
[ "$(grep -c "^Connection Closed$" "$WORK/app.out")" = 1 ] || fail "the closed viewer did not say 'Connection Closed' once"
wait_for 100 grep -q "^Connection lost: closed by the controller$" "$WORK/app.out" ||
  fail "a lost link did not return to the connect page saying why: $(tail -n 3 "$WORK/app.out")"
[ "$(grep -c "^Connection Closed$" "$WORK/app.out")" = 2 ] || fail "no 'Connection Closed' for the lost link"
wait_for 50 bash -c "xdotool search --onlyvisible --name '^Marlo$' >/dev/null 2>&1" || fail "the connect window did not come back after the lost link"
# The viewer window's unmapping reaches the X server a moment after the
# connect window shows again: give it that moment.
wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Marlo : Hall Controller$' >/dev/null 2>&1" ||
  fail "the viewer window stayed open after the lost link"
# The controller is no longer announced: it leaves the list within about 3 s.
wait_for 50 grep -q 'Lost "Hall Controller"' "$WORK/app.err" || fail "the silent controller stayed in the list"

# A server that takes the connection and never says a word: Return in the
# name field starts the attempt, Esc gives it up.
python3 -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True); c = s.accept(); time.sleep(60)' >"$WORK/silent.out" 2>"$WORK/silent.err" &
wait_for 50 test -s "$WORK/silent.out" || fail "the silent server did not start"
SILENT=$(head -n1 "$WORK/silent.out")
NAME_X=270 NAME_Y=300
xdotool windowfocus --sync "$CID" 2>/dev/null
click "$CID" "$NAME_X" "$NAME_Y"
sleep 0.3  # the field takes the keys once a frame has made it active
xdotool keydown ctrl key a keyup ctrl
sleep 0.2
xdotool type --delay 20 "127.0.0.1:$SILENT"
ATTEMPTS=$(grep -c "^Connecting...$" "$WORK/app.out")
xdotool key --clearmodifiers Return
one_more_attempt() { [ "$(grep -c "^Connecting...$" "$WORK/app.out")" -gt "$ATTEMPTS" ]; }
wait_for 50 one_more_attempt || fail "Return in the name field did not start connecting"
sleep 0.5
xdotool key --clearmodifiers Escape
wait_for 30 grep -q "^Connection cancelled$" "$WORK/app.out" || fail "Esc did not cancel the attempt"
sleep 0.5
grep -q "Connection Failed" "$WORK/app.out" && fail "the cancelled attempt still reported its failure"

quit_with_ctrl_q "$CID" "$APP" "the application"
grep -q "Terminating..." "$WORK/app.out" || fail "no 'Terminating...' on stdout"
echo "PASS: demo page and tabs; connect window lists, connects, returns after close and lost link, cancels, quits"
