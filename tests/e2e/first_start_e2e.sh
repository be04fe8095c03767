#!/usr/bin/env bash
# A newcomer's first start from a fresh game folder: the game asks for a name
# and starts the tool, the tool registers the login name, and the next start
# brings the player through the logo and the title into a play.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
work=$(mktemp -d)
# Each start of the game leads a process group of its own: the boxes and the
# tool it starts belong to it, so the test ends exactly what it started.
group=
trap 'if [ -n "$group" ]; then kill -- -"$group" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
cp -r "$VX_GAME_DIR"/. "$work/"
cd "$work"
rm -f config.ini ranking.dat
export SDL_AUDIODRIVER=dummy

# setsid makes the game the leader of a new process group (same pid).
start_game() {
  setsid "$work/vx" 2> vx.err &
  vx=$!
  group=$vx
}

# Waits until every process of the last start (the game, its boxes, the tool) has ended.
group_ended() {
  for _ in $(seq 600); do
    kill -0 -- -"$group" 2>/dev/null || { group=; return 0; }
    sleep 0.1
  done
  return 1
}

# Fails unless the window's middle is within 40 pixels of the screen's (a
# window manager's title bar moves the window itself down).
expect_centred() {
  local geometry screen x y w h sw sh
  geometry=$(xwininfo -id "$1")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
  w=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
  h=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
  screen=$(xdotool getdisplaygeometry)
  sw=${screen% *} sh=${screen#* }
  local dx=$(( x + w / 2 - sw / 2 )) dy=$(( y + h / 2 - sh / 2 ))
  if [ "${dx#-}" -gt 40 ] || [ "${dy#-}" -gt 40 ]; then
    echo "window at $x,$y size ${w}x$h is not centred on ${sw}x$sh" >&2; return 1
  fi
}

# 1. No name yet: the registration box, then the tool, and the game ends with -1.
start_game
box=$(wait_window '個獲得$')
shot first-start-box >/dev/null
press_in "$box" Return
rc=0; wait "$vx" || rc=$?
[ "$rc" -eq 255 ] || { cat vx.err >&2; echo "vx ended with $rc, expected 255" >&2; exit 1; }

# 2. The tool: no ranking yet, so straight to the register-only dialog,
# centred, with no box before it.
dialog=$(wait_window '^ランキング送信$')
sleep 0.5
shot first-start-register >/dev/null
if xwininfo -root -tree | grep -qF '"(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ"'; then
  echo "a box came up with the register dialog" >&2; exit 1
fi
expect_centred "$dialog"
press_in "$dialog" Return
# The tool writes the name and ends; the next start comes only after it has
# gone, so it meets no half-written settings file.
group_ended || { echo "the tool did not end after registering" >&2; exit 1; }
grep -qx "NAME=$(id -un)" config.ini || { echo "no name registered:" >&2; cat config.ini >&2; exit 1; }

# 3. Started again, in a window: logo, title, and a left click starts a play.
printf 'FullScreen=0\n' >> config.ini
start_game
if ! game=$(wait_window '^Tomvela$'); then
  shot first-start-no-window >/dev/null
  echo "no game window; the game said:" >&2
  cat vx.err >&2
  exit 1
fi
# The logo is dark and ends in white; the title is bright, and its menu
# takes a second to fade in, so the click is repeated until a play starts.
wait_brightness "$game" ">" 0.5 first-start-title 80
xdotool windowfocus --sync "$game"
# The pointer enters the game window, as a player's hand does.
xdotool mousemove 1 1
sleep 0.2
xdotool mousemove --window "$game" 320 240
started=
for _ in $(seq 8); do
  sleep 0.5
  click 1
  if wait_brightness "$game" "<" 0.3 first-start-play 6 2>/dev/null; then started=1; break; fi
done
[ -n "$started" ] || { echo "a left click on the title did not start a play" >&2; exit 1; }
for _ in $(seq 20); do xdotool mousemove_relative -- 12 6; sleep 0.03; done
shot first-start-play "$game" >/dev/null
press_in "$game" Escape
rc=0; wait "$vx" || rc=$?
[ "$rc" -eq 0 ] || { cat vx.err >&2; echo "vx ended with $rc after Escape" >&2; exit 1; }
echo "first start: ok"
