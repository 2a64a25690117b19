# Sourced by the window tests of the text-entry dialog, after xvfb_session.sh,
# with ZVIEWER and SIM set to the two programs:
#   open_entry NAME ID INITIAL   the simulated controller (system NAME) asks
#                                for a room's name with the dialog: entry ID,
#                                INITIAL (script string syntax) as the initial
#                                text, which the dialog selects. Returns when
#                                the dialog has slid in; the viewer's window
#                                is then $WID and its process $VIEWER.
#   expect_one_result HEX WHAT   waits for the 20208 and fails the test unless
#                                it is the one, with exactly the data HEX.

open_entry() {
  local name=$1 id=$2 initial=$3 port
  cat >"$WORK/entry.sim" <<SCRIPT
wait 20000
20117 0 i:0 cb:0x202020 cb:0x202020 b:0
20132 0 i:$id s:"Rename the room" s:"$initial" i:0 i:0 i:0 i:0
wait 20208 60000
SCRIPT
  "$SIM" --port 0 --password "pw" --name "$name" --script "$WORK/entry.sim" \
    --log "$WORK/sim.log" >"$WORK/sim.out" 2>"$WORK/sim.err" &
  wait_for 50 grep -qs "listening on" "$WORK/sim.out" || fail "the simulated controller did not start"
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.out")

  "$ZVIEWER" --connect "127.0.0.1:$port" --password "pw" --log-level info 2>"$WORK/viewer.err" &
  VIEWER=$!
  ENTRY_TITLE="Marlo : $name"
  wait_for 150 find_entry_window || fail "no window titled '$ENTRY_TITLE'"
  # The dialog slides in once the session stands.
  wait_for 100 grep -qs "id 20132" "$WORK/sim.log" || fail "the controller never asked for the text"
  sleep 0.8
}

find_entry_window() {
  WID=$(xdotool search --name "^$ENTRY_TITLE\$" 2>/dev/null | head -n1)
  [ -n "$WID" ]
}

entry_results() { sed -n 's/^recv +[0-9]* ms id 20208 sender [0-9]* len [0-9]* data \([0-9a-f]*\)$/\1/p' "$WORK/sim.log"; }
got_entry_result() { [ -n "$(entry_results)" ]; }

expect_one_result() {
  local expected=$1 got
  wait_for 50 got_entry_result || fail "no 20208 came back"
  got=$(entry_results)
  [ "$got" = "$expected" ] || fail "20208 differs:
got:      $got
expected: $expected"
  [ "$(entry_results | wc -l)" = 1 ] || fail "more than one 20208: $(entry_results)"
}
