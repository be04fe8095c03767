#!/usr/bin/env bash
# The real window under X: client size, full-screen placement, focus events,
# key presses seen by the keyboard, and the yes/no box answering Return/Escape.
set -euo pipefail
probe=$VX_BUILD_DIR/tests/platform/window_probe
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; [ -f "$work/out" ] && cat "$work/out"; exit 1; }

# Waits until the output file holds the line.
await() {
  for _ in $(seq 200); do grep -qx "$1" "$work/out" 2>/dev/null && return 0; sleep 0.05; done
  fail "no '$1'"
}

# The id of the visible top-level window named $1.
window_id() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w"x"h"+"x"+"y}'
}

# Windowed: the client area is exactly the configured size. The probe pauses
# 300 ms between rounds, so a key tapped meanwhile is up again when it looks:
# only the "pressed since the last query" mark can report it.
"$probe" window 800 600 0 300 >"$work/out" 2>"$work/err" &
await ready
id=$(window_id Tomvela) || fail "no window"
case $(geometry "$id") in 800x600+*) ;; *) fail "windowed geometry $(geometry "$id")" ;; esac

xdotool windowfocus --sync "$id"
await activate
xdotool key F9
await "key F9"
xdotool key F1
await "key F1"
xdotool key Escape
await "key Escape"
wait %1 || fail "probe exit code $?"
[ "$(grep -c 'key F9' "$work/out")" -ge 1 ] || fail "F9 lost"

# A file dropped on the window, as a file manager drops it: its path, the
# URI's escapes undone.
"$probe" window 640 480 0 >"$work/out" 2>"$work/err" &
await ready
id=$(window_id Tomvela) || fail "no window for the drop"
"$VX_BUILD_DIR/tests/platform/xdnd_drop" "$id" "$work/a folder/リプレイ #1.rpy" || fail "the drop was not taken"
await "drop $work/a folder/リプレイ #1.rpy"
xdotool windowfocus --sync "$id"
xdotool key Escape
await "key Escape"
wait %1 || fail "probe exit code $?"

# Full screen: a borderless window of the configured size at the top-left corner.
"$probe" window 640 480 1 >"$work/out" 2>"$work/err" &
await ready
id=$(window_id Tomvela) || fail "no full-screen window"
[ "$(geometry "$id")" = "640x480+0+0" ] || fail "full-screen geometry $(geometry "$id")"
xdotool windowfocus --sync "$id"
await activate
kill -TERM %1
await destroy
wait %1 || true

# The yes/no box: Return gives the default (yes), Escape gives no. Where SDL
# cannot open a box on this display (no X core fonts, no zenity) the text goes
# to standard error and the default answers, without hanging.
for pair in "Return yes" "Escape no"; do
  set -- $pair
  "$probe" box >"$work/out" 2>"$work/err" &
  id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^pelmora-probe$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] || [ -s "$work/out" ] && break
    sleep 0.05
  done
  if [ -n "$id" ]; then
    xdotool windowfocus --sync "$id"
    sleep 0.2
    xdotool key "$1"
    await "$2"
  else
    await yes
    grep -qx 'pelmora-probe: 送信しますか？' "$work/err" || fail "box text not on standard error"
  fi
  wait %1
done
echo OK
