#!/usr/bin/env bash
# vx.exe under Wine, played as a player would: the first start that starts
# pelmora.exe to register a name, the logo, the title, a second
# copy refused with its box, a held click that starts a play, relative
# mouse moves that pull the ball, a screenshot, sound that was really
# played, and Escape ending the game with 0.
set -euo pipefail
source "$VX_SOURCE_DIR/tests/e2e/e2e_lib.sh"
source "$VX_SOURCE_DIR/tests/windows/wine-env.sh"
shots="$VX_BUILD_DIR/tests/windows"
mkdir -p "$shots"
work=$(mktemp -d)
vx=
cleanup() {
  wine_stop  # this test's own prefix: its server and the programs under it
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$VX_GAME_DIR" "$work/game"
wine_prefix_copy "$VX_WINE_PREFIX" "$work/prefix"
# Wine's sound goes to ALSA's default device: a file of this test's own.
export HOME=$work/home
wine_sound_capture "$HOME" "$work/sound.wav"
# Wine has no MIDI output here: the music plays through Timidity.
export TIMIDITY_CFG='Z:\etc\timidity\freepats.cfg'
wine_prefix_use "$work/prefix"
cd "$work/game"
rm -f config.ini ranking.dat

# 0. No name yet: the game asks for one, starts pelmora.exe beside it and
# ends with -1; the tool, with no ranking yet, opens its register dialog at
# once and registers the login name.
wine ./vx.exe 2> vx.err &
vx=$!
box=$(wait_window '個獲得$')
shot windows-first-start-box >/dev/null
press_in "$box" Return
rc=0; wait "$vx" || rc=$?
[ "$rc" -eq 255 ] || { cat vx.err >&2; echo "vx.exe ended with $rc, expected 255" >&2; exit 1; }
dialog=$(wait_window '^ランキング送信$')
sleep 0.5
press_in "$dialog" Return
for _ in $(seq 100); do grep -q '^NAME=' config.ini 2>/dev/null && break; sleep 0.1; done
grep -qx "NAME=$(id -un)" config.ini || { echo "no name registered:" >&2; cat config.ini >&2; exit 1; }
for _ in $(seq 100); do xdotool search --onlyvisible --classname pelmora.exe >/dev/null 2>&1 || break; sleep 0.1; done
printf 'FullScreen=0\n' >> config.ini

wine ./vx.exe 2> vx.err &
vx=$!
game=$(wait_window '^Tomvela$')

# 1. The logo is dark, the title after it bright.
wait_brightness "$game" "<" 0.3 windows-logo 40
wait_brightness "$game" ">" 0.5 windows-title 80

# 2. A second copy is refused: its box, then it ends with -1.
wine ./vx.exe 2> second.err &
second=$!
box=
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --name '^Tomvela$' 2>/dev/null); do
    [ "$w" != "$game" ] && box=$w
  done
  [ -n "$box" ] && break
  sleep 0.2
done
[ -n "$box" ] || { echo "the second copy showed no box" >&2; xwininfo -root -tree >&2; exit 1; }
sleep 0.5
shot windows-second-copy >/dev/null
press_in "$box" Return
rc=0; wait "$second" || rc=$?
[ "$rc" -eq 255 ] || { cat second.err >&2; echo "second copy ended with $rc, expected 255" >&2; exit 1; }

# 3. A held left click on the title starts a play (dark field).
xdotool windowfocus --sync "$game"
xdotool mousemove --window "$game" 320 240
started=
for _ in $(seq 8); do
  sleep 0.5
  click 1
  if wait_brightness "$game" "<" 0.3 windows-play 6 2>/dev/null; then started=1; break; fi
done
[ -n "$started" ] || { echo "a left click on the title did not start a play" >&2; exit 1; }

# 4. Relative moves reach the ball: the red spring from the ball to the
# cursor reaches into the lower right quarter only after the moves. The
# spring is full red with equal green and blue that grow with its length (a
# busy machine leaves the ball further behind), so any of its shades counts.
red_in_lower_right() {
  convert "$1" -crop 320x240+320+240 +repage -fx 'r > 0.9 && abs(g - b) < 0.03 && g < r - 0.3' \
    -format '%[fx:mean]' info:
}
before=$(red_in_lower_right "$(shot windows-before-moves "$game")")
for _ in $(seq 20); do xdotool mousemove_relative -- 12 9; sleep 0.03; done
sleep 0.3
after=$(red_in_lower_right "$(shot windows-after-moves "$game")")
awk -v a="$after" -v b="$before" 'BEGIN { exit !(a > 0.0005 && a > 4 * b) }' ||
  { echo "the moves did not pull the ball: red share $before before, $after after" >&2; exit 1; }

# 5. Escape ends the game with 0.
press_in "$game" Escape
rc=0; wait "$vx" || rc=$?
vx=
[ "$rc" -eq 0 ] || { cat vx.err >&2; echo "vx.exe ended with $rc after Escape" >&2; exit 1; }

# 6. The sound that reached the device was not silence.
wine_stop
rms=$(sox "$work/sound.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
awk -v r="${rms:-0}" 'BEGIN { exit !(r > 0.001) }' ||
  { echo "the captured sound is silent (RMS ${rms:-none})" >&2; exit 1; }
echo "windows game: ok (sound RMS $rms)"
