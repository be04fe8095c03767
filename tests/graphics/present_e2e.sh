#!/usr/bin/env bash
# The real display: the 640 x 480 picture stretched onto an 800 x 600 window
# by each renderer, shifted by a shake, and a renderer choice out of range.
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

for renderer in 0 2; do
  for shake in "0 0" "10 -6"; do
    set -- $shake
    "$probe" 800 600 0 1 "$renderer" "$1" "$2" >"$work/out" 2>"$work/err" &
    await "code 0"
    await "paces 0"
    await ready
    id=$(window_id) || fail "no window"
    sleep 0.3
    import -window "$id" "$work/shot.png"
    what="renderer $renderer shake $1,$2"
    # 640 -> 800: the red half ends at x 400 (plus the shake).
    expect_colour $((100 + $1)) 300 255,0,0 "$what"
    expect_colour $((395 + $1)) 300 255,0,0 "$what"
    expect_colour $((405 + $1)) 300 0,0,255 "$what"
    expect_colour 700 300 0,0,255 "$what"
    if [ "$1" != 0 ]; then
      expect_colour 5 300 0,0,0 "$what (left of the shifted picture)"
      expect_colour 400 596 0,0,0 "$what (below the shifted picture)"
      expect_colour 700 2 0,0,255 "$what"
    fi
    kill %1 2>/dev/null || true
    wait %1 2>/dev/null || true
  done
done

"$probe" 800 600 0 1 3 0 0 >"$work/out" 2>"$work/err" || fail "probe exit $?"
grep -qx "code 3" "$work/out" || fail "HARD_TL 3 gave $(head -1 "$work/out")"
echo OK
