#!/usr/bin/env bash
# The controller's own fonts in a real window: a private X server, the
# simulated controller on loopback, and the zviewer program, twice. First the
# controller chooses a TrueType file the viewer does not have, sends it when
# asked (8398, then 8301 chunks) and, once the viewer says it is there
# (20210), a page of two labels; then, in a second run, it sends its bitmap
# font file (20123 chunks) and the same page. Both fonts are made from a
# monospaced face, so "iiiiiiii" shows about as wide as "MMMMMMMM", which the
# system's proportional fonts would draw three times narrower.
#   fonts_window_test.sh ZVIEWER ZCONTROLLER_SIM
set -u
ZVIEWER=$1
SIM=$2
TTF="$(dirname "$0")/../data/fonts/NotoMono-Regular.ttf"

source "$(dirname "$0")/xvfb_session.sh"

CHUNK=30000
hex_of() { od -An -v -tx1 "$1" | tr -d ' \n'; }
sum_of() { od -An -v -tu1 "$1" | awk '{ for (i = 1; i <= NF; i++) s += $i } END { printf "%d\n", s % 4294967296 }'; }

# The page: two labels (kind 6, size 28, white, left, one line) on the root.
PAGE='20114 1 i:0 i:40 i:0x0FF00006 sr:40,40,400,50 sr:40,40,400,50 i:0 s:"iiiiiiii" cb:0xFFFFFF b:28 b:0 b:0 b:100'
PAGE+=' i:0 i:41 i:0x0FF00006 sr:40,120,400,50 sr:40,120,400,50 i:0 s:"MMMMMMMM" cb:0xFFFFFF b:28 b:0 b:0 b:100'

ttf_hex=$(hex_of "$TTF")
ttf_size=$(( ${#ttf_hex} / 2 ))
{
  echo "wait 20000"
  echo "20117 0 i:0 cb:0x203040 cb:0x203040 b:0"
  echo "20156 0 i:60 i:40 s:\"\" i:0 s:\"Brand.ttf\" i:$(sum_of "$TTF")"
  echo "wait 8398"
  for ((off = 0; off < ttf_size; off += CHUNK)); do
    part=${ttf_hex:$((off * 2)):$((CHUNK * 2))}
    echo "8301 3456 i:$ttf_size i:$(( ${#part} / 2 )) d:$part"
  done
  echo "wait 20210"
  echo "$PAGE"
} >"$WORK/ttf.sim"

"$SIM" --bitmap-font "$TTF" "$WORK/bitmap.font" 16,20,24,28,32 rle || fail "no bitmap font file"
font_hex=$(hex_of "$WORK/bitmap.font")
font_size=$(( ${#font_hex} / 2 ))
{
  echo "wait 20000"
  echo "20117 0 i:0 cb:0x203040 cb:0x203040 b:0"
  for ((off = 0; off < font_size; off += CHUNK)); do
    part=${font_hex:$((off * 2)):$((CHUNK * 2))}
    echo "20123 0 i:$font_size i:$off i:$(( ${#part} / 2 )) d:$part"
  done
  echo "$PAGE"
} >"$WORK/bitmap.sim"

# Left and right ends of what differs from the root colour in a box: "x0 x1"
# (the enumeration names each pixel's colour as srgb(R,G,B) in 8 bits).
ink_span() {
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  import -window root -crop "$3x$4+$((X + $1))+$((Y + $2))" txt:- 2>/dev/null |
    awk -F'[,:]' '/^[0-9]/ && $0 !~ /srgb\(32,48,64\)/ { if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
                  END { if (min != "") print min, max }'
}

source "$(dirname "$0")/window_probes.sh"

for run in ttf bitmap; do
  "$SIM" --port 0 --password "pw" --name "Font Test" --script "$WORK/$run.sim" \
    --log "$WORK/sim-$run.log" >"$WORK/sim-$run.out" 2>"$WORK/sim-$run.err" &
  SIM_PID=$!
  wait_for 50 grep -qs "listening on" "$WORK/sim-$run.out" || fail "the simulated controller did not start"
  PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim-$run.out")
  "$ZVIEWER" --connect "127.0.0.1:$PORT" --password "pw" --log-level info 2>"$WORK/viewer-$run.err" &
  VIEWER=$!
  find_window() { WID=$(xdotool search --name '^Marlo : Font Test$' 2>/dev/null | head -n1); [ -n "$WID" ]; }
  wait_for 150 find_window || fail "$run: no window titled 'Marlo : Font Test'"
  wait_for 100 near 10 10 203040 2 || fail "$run: the root colour did not appear: $(pixel 10 10)"
  has_both() { [ -n "$(ink_span 40 40 400 50)" ] && [ -n "$(ink_span 40 120 400 50)" ]; }
  wait_for 150 has_both || fail "$run: the labels did not appear"
  read -r a0 a1 <<<"$(ink_span 40 40 400 50)"
  read -r b0 b1 <<<"$(ink_span 40 120 400 50)"
  wi=$((a1 - a0 + 1)) wm=$((b1 - b0 + 1))
  echo "$run: iiiiiiii $wi pixels wide, MMMMMMMM $wm"
  [ $((wi * 10)) -gt $((wm * 7)) ] || fail "$run: not the monospaced font (iiiiiiii $wi, MMMMMMMM $wm pixels)"
  # Nothing of the labels below their boxes.
  [ -z "$(ink_span 40 180 400 40)" ] || fail "$run: ink below the labels' boxes"
  quit_with_ctrl_q "$WID" "$VIEWER" "$run: the viewer"
  kill "$SIM_PID" 2>/dev/null
  wait "$SIM_PID" 2>/dev/null
done
echo "PASS"
