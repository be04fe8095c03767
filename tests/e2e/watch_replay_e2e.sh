#!/usr/bin/env bash
# Watching a replay file named on the game's command line: the game shows
# its title, plays the file's play without a click (the pictures are kept
# as tests/e2e/watch-*.png in the build folder), comes back to its title
# and records nothing. A damaged file gets the box that says so, read back
# through the accessibility bus, and after it the title. A replay file
# dropped on the window during the title plays as well.
set -euo pipefail
# The box reports its text on a session bus of this test's own.
if [ -z "${VX_BOX_BUS:-}" ]; then
  VX_BOX_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
work=$(mktemp -d)
# Each start of the game leads a process group of its own (setsid), ended by its id.
group=
trap 'if [ -n "$group" ]; then kill -- -"$group" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/vx.err" ] && cat "$work/vx.err" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
cp -r "$VX_GAME_DIR" "$work/game"
cd "$work/game"
printf '[CONFIG]\nNAME=watcher\nFullScreen=0\n' > config.ini
rm -rf replay ranking.dat

start() {
  setsid ./vx "$@" 2> "$work/vx.err" &
  group=$!
}

# Waits (30 s at most) for the game to end; its exit code in $rc.
game_end() {
  for _ in $(seq 300); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$group" 2>/dev/null && return 1
  rc=0
  wait "$group" || rc=$?
  group=
}

# 1. A golden replay from the source tree, by its full name.
start "$VX_SOURCE_DIR/tests/fixtures/overheat.rpy"
game=$(wait_window '^Tomvela$') || fail "no game window"
# The logo ends in white and the title is bright; then, with no click from
# anyone, the replayed play: dark, for the 28 s the recording lasts.
wait_brightness "$game" ">" 0.5 watch-title-before 120 || fail "no title"
wait_play_field "$game" watch-play-start 80 || fail "no play after the title"
sleep 4
wait_play_field "$game" watch-play 1 || fail "4 s into the play its field is gone"
# The play ends by overheating, its result shows, and the title follows.
wait_brightness "$game" ">" 0.5 watch-title-after 240 || fail "no title after the play"
sleep 2
shot watch-title-after "$game" >/dev/null
b=$(brightness "$shots/watch-title-after.png")
awk -v b="$b" 'BEGIN { exit !(b > 0.5) }' || fail "the title did not stay: brightness $b"
press_in "$game" Escape
game_end || fail "the game did not end on Escape"
[ "$rc" -eq 0 ] || fail "the game ended with $rc"
[ ! -e replay/vx_00.rpy ] || fail "watching wrote replay/vx_00.rpy"
echo "watch a replay: ok"

# 2. A damaged copy, by a name relative to the game's folder: its box names
# the file where the game looked for it, and why.
head -c 1000 "$VX_SOURCE_DIR/tests/fixtures/overheat.rpy" > damaged.rpy
start damaged.rpy
want="読めるリプレイではありません(´・ω・\`)\\n$(pwd -P)/damaged.rpy\\nリプレイは 151244 バイトですが、このファイルは 1000 バイトです"
seen=
for _ in $(seq 120); do
  seen=$(/usr/bin/python3 "$here/box_text.py" '^警告$') && break
  sleep 0.5
done
[ -n "$seen" ] || fail "no box for the damaged file"
shown=$(sed -n 's/^text: //p' <<<"$seen")
[ "$shown" = "$want" ] || fail "the box shows '$shown', expected '$want'"
box=
for _ in $(seq 120); do
  box=$(xdotool search --onlyvisible --class '^zenity$' 2>/dev/null | head -n1) && [ -n "$box" ] && break
  sleep 0.25
done
[ -n "$box" ] || fail "box window not found"
wait_brightness "$box" ">" 0.6 watch-damaged-box 40 || fail "the box is not in sight"
press_in "$box" Return
# The game goes on to its title and stays there.
game=$(wait_window '^Tomvela$') || fail "no game window after the box"
wait_brightness "$game" ">" 0.5 watch-damaged-title 80 || fail "no title after the box"
sleep 2
b=$(brightness "$(shot watch-damaged-title "$game")")
awk -v b="$b" 'BEGIN { exit !(b > 0.5) }' || fail "the title did not stay after the box: brightness $b"
press_in "$game" Escape
game_end || fail "the game did not end on Escape after the box"
[ "$rc" -eq 0 ] || fail "the game ended with $rc after the box"
echo "damaged replay: ok"

# 3. A replay dropped on the window while the title shows, as a file
# manager drops it.
cp "$VX_SOURCE_DIR/tests/fixtures/ball-lost.rpy" "$work/dropped play.rpy"
start
game=$(wait_window '^Tomvela$') || fail "no game window"
wait_brightness "$game" ">" 0.5 watch-drop-title 120 || fail "no title"
"$VX_BUILD_DIR/tests/platform/xdnd_drop" "$game" "$work/dropped play.rpy" || fail "the game took no drop"
wait_play_field "$game" watch-drop-play 80 || fail "no play after the drop"
wait_brightness "$game" ">" 0.5 watch-drop-title-after 120 || fail "no title after the dropped play"
press_in "$game" Escape
game_end || fail "the game did not end on Escape after the dropped play"
[ "$rc" -eq 0 ] || fail "the game ended with $rc after the dropped play"
[ ! -e replay/vx_00.rpy ] || fail "watching a dropped file wrote replay/vx_00.rpy"
echo "dropped replay: ok"
