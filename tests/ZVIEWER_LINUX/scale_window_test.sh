#!/usr/bin/env bash
# The viewer window scaled, resized and full screen, under a private X server
# with a window manager (full screen is the window manager's to grant):
#  1. --scale 0.5 opens a window of half the controller's screen; the page is
#     drawn at that scale and a tap on a tab, at half its place, changes it;
#  2. resized taller than the screen's aspect, the page is centred between
#     bars of the root colour; a tap at the tab's place below the top bar
#     changes the page, a tap in the bar changes nothing;
#  3. F11 makes the window cover the display and the page fills its width;
#     F11 again gives the window back its size;
#  4. the next start, without --scale, opens the window at the size it had
#     when it closed (the settings file remembers it).
#   scale_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2

source "$(dirname "$0")/xvfb_session.sh"
command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 77; }
openbox >"$WORK/openbox.out" 2>"$WORK/openbox.log" &

"$SIM" --demo-layout >"$WORK/layout" 2>"$WORK/layout.err" || fail "no demo layout"
tab_xy() { awk -v n="$1" '$1 == "tab" && $2 == n { print $3, $4 }' "$WORK/layout"; }
probe() { awk -v n="$1" '$1 == "probe" && $2 == n { print $3, $4, $5 }' "$WORK/layout"; }

# pixel X Y: the viewer window's pixel as RRGGBB (read from the window itself:
# the window manager's frame moves it on the screen).
pixel() {
  import -window "$WID" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$WID")"; }
# to_window N SCALE OFFSET_Y: a canvas point of the layout, in window points.
scaled() { awk -v x="$1" -v y="$2" -v k="$3" -v oy="$4" 'BEGIN { printf "%d %d\n", x * k, oy + y * k }'; }
# page_shows N SCALE OFFSET_Y: the page probe of page N, at its scaled place.
page_shows() {
  local px py rgb sx sy
  read -r px py rgb <<<"$(probe "$1")"
  read -r sx sy <<<"$(scaled "$px" "$py" "$2" "$3")"
  [ "$(pixel "$sx" "$sy")" = "$rgb" ]
}
tap() { # tap N SCALE OFFSET_Y: the tab of page N
  local tx ty sx sy
  read -r tx ty <<<"$(tab_xy "$1")"
  read -r sx sy <<<"$(scaled "$tx" "$ty" "$2" "$3")"
  xdotool mousemove --window "$WID" "$sx" "$sy" click 1
}

# start_demo NAME ARGS...: the demo in a window, its window in $WID.
start_demo() {
  local name=$1; shift
  "$ZVIEWER" --demo --log-level info "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  VIEWER=$!
  wait_for 150 bash -c "xdotool search --onlyvisible --name '^Marlo : Corvin Demo$' >/dev/null 2>&1" ||
    fail "$name: no window titled 'Marlo : Corvin Demo'"
  WID=$(xdotool search --onlyvisible --name '^Marlo : Corvin Demo$' | head -n1)
}
# sized W H: the window reaches that size within 5 s.
sized() {
  wait_for 50 bash -c "eval \"\$(xdotool getwindowgeometry --shell $WID)\"; [ \$WIDTH = $1 ] && [ \$HEIGHT = $2 ]"
}

start_demo demo --scale 0.5

# ---- 1: half the size --------------------------------------------------------
sized 512 288 || { geometry; fail "--scale 0.5 opened a window of ${WIDTH}x${HEIGHT}, not 512x288"; }
wait_for 100 page_shows 0 0.5 0 || fail "the first page is not drawn at half size"
tap 1 0.5 0
wait_for 50 page_shows 1 0.5 0 || fail "a tap on the second tab at half size did not change the page"

# ---- 2: taller than the aspect: bars above and below ---------------------------
xdotool windowsize "$WID" 1024 800
sized 1024 800 || fail "the window could not be resized to 1024x800"
# 576 rows of page in 800: a bar of 112 rows above.
wait_for 50 page_shows 1 1 112 || fail "the page is not centred between bars after the resize"
ROOT=$(awk '$1 == "root" { print $2 }' "$WORK/layout")
BAR=$(pixel 500 20)
[ -n "$ROOT" ] && [ "$BAR" = "$ROOT" ] || fail "the bar above the page is $BAR, not the root colour $ROOT"
tap 3 1 112
wait_for 50 page_shows 3 1 112 || fail "a tap on the fourth tab below the bar did not change the page"
# The first tab's column, in the bar above the page: nothing is touched.
read -r TX TY <<<"$(tab_xy 0)"
xdotool mousemove --window "$WID" "$TX" 10 click 1
sleep 0.5
page_shows 3 1 112 || fail "a tap in the bar changed the page"

# ---- 3: full screen ------------------------------------------------------------
xdotool windowactivate --sync "$WID" 2>/dev/null
xdotool key --clearmodifiers F11
# 1280x800: the page fills the width at 1.25 times, 40 rows of bar above.
sized 1280 800 || { geometry; fail "F11 did not make the window cover the 1280x800 display (${WIDTH}x${HEIGHT})"; }
wait_for 50 page_shows 3 1.25 40 || fail "the page does not fill the full-screen window's width"
tap 0 1.25 40
wait_for 50 page_shows 0 1.25 40 || fail "a tap on the first tab in full screen did not change the page"
xdotool key --clearmodifiers F11
sized 1024 800 || { geometry; fail "F11 again did not give the window its size back (${WIDTH}x${HEIGHT})"; }

quit_with_ctrl_q "$WID" "$VIEWER" "the demo"
grep -qx 'viewer.window=1024x800' "$XDG_CONFIG_HOME/zviewer/settings" ||
  fail "the settings do not remember the window's size: $(cat "$XDG_CONFIG_HOME/zviewer/settings" 2>&1)"

# ---- 4: the remembered size ----------------------------------------------------
start_demo demo2
sized 1024 800 || { geometry; fail "the second start opened ${WIDTH}x${HEIGHT}, not the remembered 1024x800"; }
wait_for 100 page_shows 0 1 112 || fail "the second start does not show the page letterboxed"
quit_with_ctrl_q "$WID" "$VIEWER" "the second demo"
