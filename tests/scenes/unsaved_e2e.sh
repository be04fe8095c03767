#!/usr/bin/env bash
# The real game in a folder it cannot write (a read-only mount of its own):
# a live play that takes first place ends with "RANKING NOT SAVED" and
# "REPLAY NOT SAVED" on the GAME OVER screen and under the ranking, which
# shows the table as the file holds it; nothing in the folder changes.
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
# GAME OVER at y 200 and under it "RANKING NOT SAVED" and "REPLAY NOT
# SAVED" (centred, 17 and 16 letters) at y 240 and 258: all three at once,
# so that no text of the play itself is taken for them.
game_over_notes() {
  in_play && [ "$(white 90 144x16+270+200)" -ge 10 ] &&
    [ "$(white 90 272x16+184+240)" -ge 10 ] && [ "$(white 90 256x16+192+258)" -ge 10 ]
}
ranking_note() { [ "$(white 60 272x16+184+336)" -ge 10 ] && [ "$(white 60 256x16+192+354)" -ge 10 ]; }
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
[ "$over" -eq 1 ] || fail "no GAME OVER with RANKING NOT SAVED and REPLAY NOT SAVED"
cp "$work/now.png" "$shots/unsaved-game-over.png"

# GAME OVER -> ranking: clicks while the screen darkens count for nothing.
ranked=0
for _ in $(seq 12); do
  press
  if await 2 ranking_note; then ranked=1; break; fi
done
[ "$ranked" -eq 1 ] || fail "no ranking with the notes under it"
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
echo "pictures: $shots/unsaved-game-over.png $shots/unsaved-ranking.png"
echo "unsaved: ok"
