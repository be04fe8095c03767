#!/usr/bin/env bash
# The real game in a folder it cannot write (a read-only mount of its own):
# a live play that takes first place ends with "RANKING NOT SAVED" and
# "REPLAY NOT SAVED" on the GAME OVER screen and under the ranking, which
# shows the table as the file holds it (a play that scored nothing enters
# no table and gets the replay's note alone); nothing in the folder changes.
# The two screens are kept as tests/e2e/unsaved-*.png in the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/../e2e" && pwd)
source "$here/e2e_lib.sh"
work=$(mktemp -d)
vx_pid=
trap 'if [ -n "$vx_pid" ]; then kill "$vx_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; tail -5 "$work/vx.err" >&2 || true; exit 1; }
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

cp -r "$VX_GAME_DIR" "$work/game"
cd "$work/game"
rm -f replay/*.rpy
printf '[CONFIG]\nNAME=tester\nFullScreen=0\nWidth=640\nHeight=480\n' >config.ini
# Ten rows of score 0 (checksum 0): any play that scores is first.
head -c 528 /dev/zero >ranking.dat
before=$(cd "$work/game" && find . -type f -print0 | sort -z | xargs -0 md5sum)

# The folder mounted read-only in a mount namespace of the game's own.
userns=()
[ "$(id -u)" -eq 0 ] || userns=(--map-root-user)
unshare "${userns[@]}" --mount sh -c \
  'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && cd "$1" && exec ./vx' \
  sh "$work/game" 2>"$work/vx.err" &
vx_pid=$!

id=$(wait_window '^Tomvela$') || fail "no game window"
xdotool windowfocus --sync "$id"
grab() { import -window "$id" "$work/now.png"; }
# White share, in percent, of the whole picture or of a crop WxH+X+Y, at a
# threshold (the ranking is seen through a dimming fade).
white() { convert "$work/now.png" ${2:+-crop "$2"} -threshold "${1}%" -format '%[fx:int(100*mean)]' info:; }
await() {  # seconds, condition...
  local seconds=$1; shift
  for _ in $(seq $(( seconds * 4 ))); do grab; "$@" && return 0; sleep 0.25; done
  return 1
}
on_title() { [ "$(white 90)" -ge 50 ]; }
in_play() { [ "$(white 90)" -le 20 ]; }
# The notes are centred lines of 16-pixel letters under GAME OVER (y 240)
# and under the table (y 336): "RANKING NOT SAVED" (17 letters, from x 184)
# over "REPLAY NOT SAVED" (16, from x 192), or the replay's alone when the
# play did not enter the table (a play that scored nothing). $1: the white
# threshold, $2: the first line's y. Sets notes to 1 or 2; false when there
# is no note, or the lines do not add up.
read_notes() {
  local level=$1 y=$2
  [ "$(white "$level" 256x16+192+$y)" -ge 10 ] || return 1
  if [ "$(white "$level" 8x16+184+$y)" -ge 10 ]; then
    notes=2
    [ "$(white "$level" 256x16+192+$((y + 18)))" -ge 10 ]
  else
    notes=1
    [ "$(white "$level" 256x16+192+$((y + 18)))" -le 2 ]
  fi
}
# GAME OVER at y 200 with its notes, all at once, so that no text of the
# play itself is taken for them.
game_over_notes() { in_play && [ "$(white 90 144x16+270+200)" -ge 10 ] && read_notes 90 240; }
# The ranking is seen through a dimming fade.
ranking_notes() { read_notes 60 336; }
press() { xdotool mousedown 1; sleep 0.3; xdotool mouseup 1; sleep 0.2; }

await 30 on_title || fail "the title never came up"
sleep 1.5
for _ in $(seq 8); do press; await 3 in_play && break; done
await 1 in_play || fail "no play on screen"
over=0
for n in $(seq 400); do
  case $((n % 4)) in
    0) xdotool mousemove_relative -- 400 0 ;;
    1) xdotool mousemove_relative -- 0 250 ;;
    2) xdotool mousemove_relative -- -400 0 ;;
    3) xdotool mousemove_relative -- 0 -250 ;;
  esac
  sleep 0.5
  grab
  if game_over_notes; then over=1; break; fi
done
[ "$over" -eq 1 ] || fail "no GAME OVER with its notes"
cp "$work/now.png" "$shots/unsaved-game-over.png"
over_notes=$notes

# GAME OVER -> ranking: clicks while the screen darkens count for nothing.
ranked=0
for _ in $(seq 12); do
  press
  if await 2 ranking_notes; then ranked=1; break; fi
done
[ "$ranked" -eq 1 ] || fail "no ranking with the notes under it"
[ "$notes" -eq "$over_notes" ] || fail "$over_notes notes on GAME OVER, $notes under the ranking"
sleep 0.5
grab
cp "$work/now.png" "$shots/unsaved-ranking.png"

for _ in $(seq 12); do press; await 2 on_title && break; done
await 10 on_title || fail "not back on the title"
xdotool key Escape
rc=0
wait "$vx_pid" || rc=$?
vx_pid=
[ "$rc" -eq 0 ] || fail "exit status $rc"
after=$(cd "$work/game" && find . -type f -print0 | sort -z | xargs -0 md5sum)
[ "$after" = "$before" ] || fail "the folder changed: $(diff <(echo "$before") <(echo "$after"))"
if [ "$notes" -eq 2 ]; then
  echo "the play entered the table: RANKING NOT SAVED and REPLAY NOT SAVED on both screens"
else
  echo "the play scored nothing (not in the table): REPLAY NOT SAVED alone on both screens"
fi
echo "pictures: $shots/unsaved-game-over.png $shots/unsaved-ranking.png"
echo "unsaved: ok"
