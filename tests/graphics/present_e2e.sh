#!/usr/bin/env bash
# The real display: the 640 x 480 picture on a window of its own size and
# stretched onto an 800 x 600 one by each renderer, shifted by a shake, and a
# renderer choice out of range.
set -euo pipefail
probe=$VX_BUILD_DIR/tests/graphics/present_probe
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; cat "$work/out" "$work/err" 2>/dev/null || true; exit 1; }

await() {
  for _ in $(seq 200); do grep -qx "$1" "$work/out" 2>/dev/null && return 0; sleep 0.05; done
  fail "no '$1'"
}

window_id() {
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name '^Tomvela$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# Colour of the window's pixel x,y as "r,g,b".
colour() {
  convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

expect_colour() {
  local got
  got=$(colour "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: pixel $1,$2 is $got, want $3"
}

# The picture on the window at its own size (the software presenter then
# shows frames drawn in the window itself) and stretched onto 800 x 600; the
# probe draws once and presents the same frame again and again.
check_picture() {  # WIDTH HEIGHT DX WHAT
  local half=$(($1 / 2))
  expect_colour $((100 + $3)) 300 255,0,0 "$4"
  expect_colour $((half - 5 + $3)) 300 255,0,0 "$4"
  expect_colour $((half + 5 + $3)) 300 0,0,255 "$4"
  expect_colour $(($1 - 100)) 300 0,0,255 "$4"
}

for size in "800 600" "640 480"; do
  set -- $size
  width=$1 height=$2
  for renderer in 0 2; do
    for shake in "0 0" "10 -6"; do
      set -- $shake
      "$probe" "$width" "$height" 0 1 "$renderer" "$1" "$2" >"$work/out" 2>"$work/err" &
      await "code 0"
      await "paces 0"
      await ready
      id=$(window_id) || fail "no window"
      sleep 0.3
      import -window "$id" "$work/shot.png"
      what="${width}x$height renderer $renderer shake $1,$2"
      # The red half ends halfway across (plus the shake).
      check_picture "$width" "$height" "$1" "$what"
      if [ "$1" != 0 ]; then
        expect_colour 5 300 0,0,0 "$what (left of the shifted picture)"
        expect_colour 400 $((height - 4)) 0,0,0 "$what (below the shifted picture)"
        expect_colour $((width - 100)) 2 0,0,255 "$what"
      elif [ "$width" = 640 ] && [ "$renderer" = 2 ]; then
        # The window made larger under the presenting probe: its surface is
        # made anew, and the picture keeps its place with black beside it.
        # (A window manager may refuse to resize the fixed-size window.)
        xdotool windowsize "$id" 700 520
        sleep 0.5
        if grep -q 'Width: 700' <<<"$(xwininfo -id "$id")"; then
          import -window "$id" "$work/shot.png"
          check_picture 640 480 0 "$what, window resized"
          expect_colour 680 300 0,0,0 "$what, window resized (beside the picture)"
          expect_colour 100 510 0,0,0 "$what, window resized (below the picture)"
        fi
      fi
      kill %1 2>/dev/null || true
      wait %1 2>/dev/null || true
    done
  done
done

"$probe" 800 600 0 1 3 0 0 >"$work/out" 2>"$work/err" || fail "probe exit $?"
grep -qx "code 3" "$work/out" || fail "HARD_TL 3 gave $(head -1 "$work/out")"
echo OK
