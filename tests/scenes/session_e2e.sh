#!/usr/bin/env bash
# A whole session with the real game under X: logo, title, a live play
# steered by relative mouse moves until it ends, result and ranking, the
# files it leaves, F1 replaying the play, and the checker agreeing with it.
set -euo pipefail
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -n "${VX_SHOTS:-}" ] && cp "$work"/*.png "$VX_SHOTS"/ 2>/dev/null; exit 1; }

cp -r "$VX_GAME_DIR"/. "$work"/
cd "$work"
rm -f ranking.dat replay/*.rpy
printf '[CONFIG]\nNAME=tester\nFullScreen=0\nVSYNC_WAIT=0\nSOUND=1\nBGM=1\n' >config.ini
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
# A private instance lock: a game running elsewhere on this machine must not
# count as a second start.
export XDG_RUNTIME_DIR="$work"

./vx >"$work/out" 2>&1 &
vx_pid=$!

id=""
for _ in $(seq 200); do
  id=$(xdotool search --onlyvisible --name '^Tomvela$' 2>/dev/null | head -1 || true)
  [ -n "$id" ] && break
  sleep 0.05
done
[ -n "$id" ] || fail "no game window"
xdotool windowfocus --sync "$id"

# White share of a screenshot, in percent.
white() { convert "$1" -threshold 90% -format '%[fx:int(100*mean)]' info:; }
shot() { import -window "$id" "$1"; }

click() { xdotool mousedown 1; sleep 0.3; xdotool mouseup 1; sleep 0.2; }

# Waits up to $2 seconds for a screenshot whose white share passes test $1.
await_screen() {
  for _ in $(seq $(( $2 * 4 ))); do
    shot "$work/now.png"
    [ "$(white "$work/now.png")" $1 ] && return 0
    sleep 0.25
  done
  return 1
}

# The logo takes 394 frames; the title fades in over 63 more.
await_screen "-ge 50" 30 || fail "the title never came up"
sleep 1.5
shot "$work/title.png"
[ -n "${VX_SHOTS:-}" ] && cp "$work/title.png" "$VX_SHOTS/title.png"

# Start, then swing the ball from side to side until the play has ended
# and been saved (the game-over step writes the replay).
# A click while the title still fades in counts for nothing: click again.
for _ in $(seq 8); do
  click
  await_screen "-le 20" 3 && break
done
await_screen "-le 20" 1 || fail "no play on screen"
for n in $(seq 400); do
  [ -f replay/vx_00.rpy ] && break
  case $((n % 4)) in
    0) xdotool mousemove_relative -- 400 0 ;;
    1) xdotool mousemove_relative -- 0 250 ;;
    2) xdotool mousemove_relative -- -400 0 ;;
    3) xdotool mousemove_relative -- 0 -250 ;;
  esac
  sleep 0.5
done
[ -f replay/vx_00.rpy ] || fail "the play never ended with a saved replay"
sleep 0.5
[ "$(stat -c %s replay/vx_00.rpy)" = 151244 ] || fail "replay size $(stat -c %s replay/vx_00.rpy)"
./vx-replay replay/vx_00.rpy >"$work/check" || fail "checker: $(cat "$work/check")"
cat "$work/check"
score=$(awk '/^score:/{print $2}' "$work/check")
frames=$(awk '/^frames:/{print $2}' "$work/check")
# The fresh ranking's last row holds 1000: a better play enters and is
# written; the first to enter is rank 1 only above 10000.
if [ "$score" -gt 1000 ]; then
  [ "$(stat -c %s ranking.dat 2>/dev/null)" = 528 ] || fail "no ranking.dat of 528 bytes"
fi
if [ "$score" -gt 10000 ]; then
  cmp -s replay/vx_00.rpy replay/vx_01.rpy || fail "rank 1 without the best-play replay"
fi

# GAME OVER -> ranking -> white fade -> title; clicks made while a screen
# darkens or fades count for nothing, so keep clicking until the title.
for _ in $(seq 12); do
  click
  await_screen "-ge 50" 2 && break
done
await_screen "-ge 50" 10 || fail "not back on the title"
sleep 1.5

# F1 plays the last play back; it must not write anything.
touch ranking.dat.none; before=$(md5sum replay/vx_00.rpy ranking.dat* 2>/dev/null)
# A tap before the title's menu is up is taken by its wait for release.
for _ in $(seq 6); do
  xdotool key F1
  await_screen "-le 20" 3 && break
done
await_screen "-le 20" 1 || fail "the replay did not start"
# The play's length at 60 frames a second, and room for a slower machine.
await_screen "-ge 50" $(( frames / 20 + 30 )) || fail "not back on the title after the replay"
sleep 1
[ "$(md5sum replay/vx_00.rpy ranking.dat* 2>/dev/null)" = "$before" ] || fail "the replay wrote files"

xdotool key Escape
wait $vx_pid || fail "exit code $?"
[ -s "$work/audio.raw" ] || fail "no sound output"
echo ok
