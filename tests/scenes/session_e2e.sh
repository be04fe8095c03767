#!/usr/bin/env bash
# A whole session with the real game under X: logo, title, a live play
# steered by relative mouse moves until it ends, result and ranking, the
# files it leaves, F1 replaying the play, and the checker agreeing with it.
set -euo pipefail
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$VX_GAME_DIR"/. "$work"/
cd "$work"
rm -f ranking.dat replay/*.rpy
printf '[CONFIG]\nNAME=tester\nFullScreen=0\nVSYNC_WAIT=0\nSOUND=1\nBGM=1\n' >config.ini
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"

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

# The logo takes 394 frames; the title fades in over 63 more.
sleep 9
shot "$work/title.png"
[ "$(white "$work/title.png")" -ge 50 ] || fail "the title is not up (white $(white "$work/title.png"))"
[ -n "${VX_SHOTS:-}" ] && cp "$work/title.png" "$VX_SHOTS/title.png"

# Start, then swing the ball from side to side until the play has ended
# and been saved (the game-over step writes the replay).
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
sleep 1.5
shot "$work/play.png"
[ "$(white "$work/play.png")" -le 20 ] || fail "no play on screen"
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
[ -f ranking.dat ] || fail "no ranking.dat"
[ "$(stat -c %s ranking.dat)" = 528 ] || fail "ranking size"
# First result of a fresh ranking with a score above 1000 is rank 1.
./vx-replay replay/vx_00.rpy >"$work/check" || fail "checker: $(cat "$work/check")"

# GAME OVER -> ranking -> white fade -> title.
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
sleep 1.6
shot "$work/ranking.png"
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
sleep 2.5
shot "$work/back.png"
[ "$(white "$work/back.png")" -ge 50 ] || fail "not back on the title"

# F1 plays the last play back; it must not write anything.
before=$(md5sum replay/vx_00.rpy ranking.dat)
xdotool key F1
sleep 2
shot "$work/replay.png"
[ "$(white "$work/replay.png")" -le 20 ] || fail "the replay did not start"
frames=$(awk '/^frames/{print $2}' "$work/check" || true)
sleep $(( ${frames:-7200} / 60 + 6 ))
[ "$(md5sum replay/vx_00.rpy ranking.dat)" = "$before" ] || fail "the replay wrote files"

xdotool key Escape
wait $vx_pid || fail "exit code $?"
[ -s "$work/audio.raw" ] || fail "no sound output"
echo ok
