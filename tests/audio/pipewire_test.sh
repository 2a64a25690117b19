#!/usr/bin/env bash
# The viewer's sound on a real Linux audio stack: a private PipeWire (with
# WirePlumber and its PulseAudio server) under its own D-Bus session and
# runtime directory, a null sink as the default output, and its monitor
# recorded and measured (analyse_tone.py).
#
#   pipewire_test.sh CASE ZVIEWER ZCONTROLLER_SIM
#
# CASE: tone    5067 + 5013: a 440 Hz tone at the stream volume
#       slot    20159 + 20160: a stored sound at volume 100, then at 50
#       ulaw    6006: a 1 kHz tone in G.711 mu-law
#       record  20141: the viewer records the monitor of a tone played into
#               the sink; the controller's data messages hold that tone
#       noserver no sound server at all: the viewer connects, draws and
#               warns once
# Exit 77 (skipped) when the audio packages are missing.
set -uo pipefail
case_name=$1
zviewer=$(realpath "$2")
sim=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

if [ "$case_name" != noserver ]; then
  for tool in pipewire wireplumber pipewire-pulse pactl parecord paplay dbus-run-session python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup-deps installs the audio packages)"; exit 77; }
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A page that stands (the screenshot's wait starts then), then the case's sound.
page='wait 20000
20117 0 i:0 cb:0x1B2430 cb:0x1B2430 b:0
20114 0 i:0 i:10 i:0x0FF00001 sr:40,40,300,200 sr:40,40,300,200 i:0 cb:0xE0702A cb:0xE0702A b:16'
case $case_name in
  tone|noserver) sound='20139 0 i:100
5067 0 wf:1,16000,16 i:0 i:0
5013 0 pcm:440,16000,16000,1,16,8000' ;;
  slot) sound='20159 0 i:3 i:16044 wav:440,8000,16000,1,16,16000
20160 0 i:3 i:100
sleep 900
20160 0 i:3 i:50' ;;
  ulaw) sound='20139 0 i:100
5067 0 wf:1,8000,16 i:0 i:0
6006 0 i:8000 ulaw:1000,8000,8000,8000' ;;
  record) sound='5067 0 wf:1,16000,16 i:0 i:0
20141 0 i:77 w:901 w:902 w:903 i:0 i:0
sleep 1500
20142 0' ;;
  *) fail "unknown case $case_name" ;;
esac
printf '%s\n%s\n' "$page" "$sound" > case.sim

# One run of the simulated controller and the viewer (headless, 2.5 s after
# the page stands); the viewer's stderr in zv.err, the controller's log in sim.log.
run_viewer() {
  "$sim" --port 0 --script case.sim --once --log sim.log > sim.out 2>&1 &
  local sim_pid=$!
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' sim.out | head -1)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { kill "$sim_pid"; fail "the simulated controller did not start"; }
  ZV_LOG=warn "$zviewer" --connect "127.0.0.1:$port" --screenshot shot.png --wait-ms 2500 --cache-dir "$work/cache" \
    2> zv.err
  local rc=$?
  wait "$sim_pid"
  return $rc
}

if [ "$case_name" = noserver ]; then
  # A headless server: no PulseAudio or PipeWire to reach.
  mkdir -p run
  XDG_RUNTIME_DIR="$work/run" PULSE_SERVER="unix:$work/none" SDL_AUDIODRIVER=pulseaudio \
    DBUS_SESSION_BUS_ADDRESS= run_viewer || fail "the viewer failed: $(cat zv.err)"
  [ -s shot.png ] || fail "no screenshot"
  warnings=$(grep -c 'audio' zv.err || true)
  [ "$warnings" = 1 ] || fail "expected one audio warning, got $warnings: $(cat zv.err)"
  grep -q '\[warn\]' zv.err || fail "the audio line is not a warning: $(cat zv.err)"
  echo "ok: drawn without sound, one warning: $(grep audio zv.err)"
  exit 0
fi

# Inside the private session: start the servers, make the null sink the
# default, record its monitor (stereo: the left channel is the stream as
# played, without the server's mono downmix) while the viewer runs.
inner() {
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  pipewire > pw.log 2>&1 & local pw=$!
  sleep 0.3
  wireplumber > wp.log 2>&1 & local wp=$!
  pipewire-pulse > pp.log 2>&1 & local pp=$!
  local up=0
  for _ in $(seq 100); do pactl info > /dev/null 2>&1 && { up=1; break; }; sleep 0.05; done
  if [ $up = 1 ]; then
    pactl load-module module-null-sink sink_name=zvsink > /dev/null
    pactl set-default-sink zvsink
    pactl set-default-source zvsink.monitor
    parecord --latency-msec=20 --device=zvsink.monitor --channels=2 --rate=48000 --format=s16le \
      --file-format=wav rec.wav & local rec=$!
    local feed=""
    if [ "$case_name" = record ]; then
      # The microphone's sound: a 440 Hz tone played into the sink.
      python3 "$here/analyse_tone.py" --make 440 6 16000 6000 tone.wav
      paplay tone.wav & feed=$!
    fi
    sleep 0.3
    run_viewer; echo "viewer $?" > viewer.rc
    sleep 0.3
    [ -n "$feed" ] && kill "$feed" 2>/dev/null
    kill "$rec"; wait "$rec" 2>/dev/null
  else
    echo "viewer none" > viewer.rc
  fi
  kill "$pp" "$wp" "$pw" 2>/dev/null
  wait 2>/dev/null
}

# A check of the bursts printed by analyse_tone.py: every burst's values
# within the given ranges (awk expressions over freq, length, peak, gap).
check() {
  local file=$1 count=$2 cond=$3
  local n
  n=$(grep -c '^burst' "$file")
  [ "$n" = "$count" ] || { echo "expected $count bursts, got $n"; return 1; }
  awk "/^burst/ { for (i = 2; i < NF; i += 2) v[\$i] = \$(i + 1); freq = v[\"freq\"]; length_s = v[\"length\"];
       peak = v[\"peak\"]; gap = v[\"gap_ms\"]; b++; if (!($cond)) { print \"burst \" b \" out of range: \" \$0; bad = 1 } }
       END { exit bad }" "$file"
}

attempt() {
  rm -f rec.wav sim.log zv.err viewer.rc
  export -f inner run_viewer fail
  export case_name zviewer sim here work
  dbus-run-session -- bash -c inner > session.log 2>&1
  read -r _ rc < viewer.rc || rc=none
  [ "$rc" = none ] && { echo "SKIP: the private PipeWire did not start: $(tail -n 3 pw.log pp.log session.log)"; exit 77; }
  [ "$rc" = 0 ] || { echo "viewer exit $rc: $(cat zv.err)"; return 1; }
  if [ "$case_name" = record ]; then
    python3 "$here/analyse_tone.py" --sim-log sim.log 77 901 902 903 > rec.raw || return 1
    python3 "$here/analyse_tone.py" --raw 16000 rec.raw | tee bursts.txt
    # The capture starts once the sound server has opened the source (some
    # 100 ms, up to half a second on a loaded machine) and stops at 20142.
    check bursts.txt 1 'freq > 438 && freq < 442 && length_s > 0.5 && length_s < 1.6 && gap < 1' || return 1
  else
    python3 "$here/analyse_tone.py" --left rec.wav | tee bursts.txt
    case $case_name in
      tone) check bursts.txt 1 'freq > 438 && freq < 442 && length_s > 0.99 && length_s < 1.01 && peak > 7840 && peak < 8160 && gap < 1' ;;
      ulaw) check bursts.txt 1 'freq > 998 && freq < 1002 && length_s > 0.99 && length_s < 1.01 && peak > 7600 && peak < 8400 && gap < 1' ;;
      slot) check bursts.txt 2 'freq > 438 && freq < 442 && length_s > 0.49 && length_s < 0.51 && gap < 1' &&
            awk '/^burst/ { for (i = 2; i < NF; i += 2) v[$i] = $(i + 1); p[++n] = v["peak"] }
                 END { r = p[2] / p[1]; print "volume 50 / volume 100 peak ratio " r; exit !(p[1] > 15600 && p[1] < 16400 && r > 0.49 && r < 0.51) }' bursts.txt ;;
    esac || return 1
  fi
}

# A sound server on a loaded two-core machine may drop a buffer now and then
# (seen about once in ten runs): one retry, and the first failure is shown.
if attempt; then
  echo "ok"
  exit 0
fi
echo "first attempt failed; retrying once"
attempt && { echo "ok on the second attempt"; exit 0; }
fail "$case_name"
