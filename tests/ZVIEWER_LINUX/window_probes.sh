# Sourced by the window tests after xvfb_session.sh: pixel probes of the
# window $WID.
# The colour at (x, y) of the window as RRGGBB. The window is placed after it
# appears, so its position is asked each time.
pixel() {
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  # The enumeration's header gives the largest value (255 or 65535), the
  # pixel line its channels in parentheses.
  import -window root -crop "1x1+$((X + $1))+$((Y + $2))" txt:- 2>/dev/null |
    sed -n -e 's/^# ImageMagick pixel enumeration: [0-9]*,[0-9]*,\([0-9]*\),.*/\1/p' \
      -e 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    { read -r max && read -r r g b &&
      printf '%02X%02X%02X\n' $((r * 255 / max)) $((g * 255 / max)) $((b * 255 / max)); }
}
# Whether the pixel at (x, y) is within tolerance t of RRGGBB in every channel.
near() {
  local got want=$3 t=$4 c
  got=$(pixel "$1" "$2")
  [ -n "$got" ] || return 1
  for c in 0 2 4; do
    local d=$(( 16#${got:$c:2} - 16#${want:$c:2} ))
    [ "${d#-}" -le "$t" ] || return 1
  done
}
