#!/usr/bin/env bash
# The real mouse: relative movement and buttons reach Input while the window
# has focus; movement made while it has none is not counted.
set -euo pipefail
probe=$VX_BUILD_DIR/tests/input/mouse_probe
out=$(mktemp)
other=
trap 'if [ -n "$other" ]; then kill "$other" 2>/dev/null || true; fi; rm -f "$out"' EXIT
"$probe" 7 >"$out" &
pid=$!
for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.05; done
win=$(xdotool search --sync --name '^mouse probe$' | head -1)
xdotool windowfocus --sync "$win"
sleep 0.5
xdotool mousemove_relative -- 30 20
sleep 0.2
xdotool mousemove_relative -- 10 -5
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mouseup 1
sleep 0.2
xdotool mousedown 3
sleep 0.2
xdotool mouseup 3
sleep 0.3
# Away from the window, in another program's window (a window manager gives
# the focus straight back from the bare desktop): nothing counts, also not
# the way back.
zenity --info --no-markup --title 'mouse away' --text away 2>/dev/null &
other=$!
away=$(xdotool search --sync --name '^mouse away$' | head -1)
xdotool windowfocus --sync "$away"
sleep 0.3
xdotool mousemove_relative -- 100 100
sleep 0.3
kill "$other"
wait "$other" 2>/dev/null || true
xdotool windowfocus --sync "$win"
sleep 0.3
xdotool mousemove_relative -- 5 5
sleep 0.3
wait "$pid"
cat "$out"
line=$(grep moved "$out")
read -r _ dx dy _ left _ right _ away <<<"$line"
[ "$dx" -eq 45 ] && [ "$dy" -eq 20 ] || { echo "FAIL: moved $dx $dy, want 45 20"; exit 1; }
[ "$away" -eq 1 ] || { echo "FAIL: focus loss not seen"; exit 1; }
[ "$left" -eq 1 ] || { echo "FAIL: left clicks $left, want 1"; exit 1; }
[ "$right" -eq 1 ] || { echo "FAIL: right button not seen"; exit 1; }

# Taps (press and release at once) between two readings 300 ms apart: each
# one counts as a press, as a light touch on a touchpad must.
"$probe" 3 300 >"$out" &
pid=$!
for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.05; done
win=$(xdotool search --sync --name '^mouse probe$' | head -1)
xdotool windowfocus --sync "$win"
sleep 0.5
for _ in 1 2 3; do xdotool click 1; sleep 0.7; done
wait "$pid"
cat "$out"
read -r _ _ _ _ left _ <<<"$(grep moved "$out")"
[ "$left" -eq 3 ] || { echo "FAIL: $left of 3 taps seen"; exit 1; }
echo ok
