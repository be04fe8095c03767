#!/usr/bin/env bash
# Start-up failures told in plain words: with no display reachable and with
# no audio device the game keeps its box (on standard error where no display
# can show it) and says on stderr what failed and why. On Wayland the start
# prints no complaint about a compose file.
set -euo pipefail
# The box on the display reports its text on a session bus of this test's own.
if [ -z "${VX_BOX_BUS:-}" ]; then
  VX_BOX_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
work=$(mktemp -d)
weston_pid= group=
trap 'if [ -n "$group" ]; then kill -KILL -- -"$group" 2>/dev/null || true; fi
      if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
      rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $1: $2" >&2
  [ -s "${3:-}" ] && sed 's/^/    /' "$3" >&2
  failures=$((failures + 1))
}
game=$work/game
mkdir -p "$game"
cp -r "$VX_GAME_DIR"/. "$game/"

# Runs the game with the settings and environment given, to its end (it may
# not wait for anyone: a box without a display answers by itself); its
# stderr in $work/NAME.err. Fails the case when it runs past 60 s or does
# not end with 255.
run_failing() {
  local name=$1 fullscreen=$2
  shift 2
  printf '[CONFIG]\nNAME=tester\nFullScreen=%s\n' "$fullscreen" > "$game/config.ini"
  local rc=0
  (cd "$game" && exec timeout -s KILL 60 env "$@" ./vx) </dev/null >"$work/$name.out" 2>"$work/$name.err" || rc=$?
  [ "$rc" -ne 137 ] || { fail "$name" "still running after 60 s" "$work/$name.err"; return 1; }
  [ "$rc" -eq 255 ] || { fail "$name" "vx ended with $rc, not 255" "$work/$name.err"; return 1; }
}

# expect NAME REGEX WHAT: a line of the case's stderr matches.
expect() {
  grep -Eq -- "$2" "$work/$1.err" || fail "$1" "no line saying $3 (/$2/)" "$work/$1.err"
}

# No display at all, in a window and in full screen: the same cause, told as
# such, and the graphics box as text (not the input box, not a missing mode).
for fs in 0 1; do
  name=no-display-fullscreen-$fs
  run_failing "$name" "$fs" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy || continue
  expect "$name" '^vx: no display reachable \(DISPLAY unset, WAYLAND_DISPLAY unset\)' "no display is reachable"
  expect "$name" '^vx: the game cannot start: the game window could not be opened$' "what could not start"
  expect "$name" '^警告: DirectGraphicsの初期化に失敗' "the graphics box"
  ! grep -Eq '入力関連|画面モード' "$work/$name.err" || fail "$name" "a box that points elsewhere" "$work/$name.err"
  echo "ok   $name: $(head -1 "$work/$name.err")"
done

# A display named that does not answer is named with its value.
name=display-not-answering
if run_failing "$name" 0 -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:999 SDL_AUDIODRIVER=dummy; then
  expect "$name" '^vx: no display reachable \(DISPLAY=":999", WAYLAND_DISPLAY unset\)' "which display did not answer"
  echo "ok   $name: $(grep -m1 '^vx: no display' "$work/$name.err")"
fi

# No audio device: SDL's reason, then the sound box. The box shows on the
# display, so it is answered there.
audio_case() {
  local name=$1
  shift
  printf '[CONFIG]\nNAME=tester\nFullScreen=0\n' > "$game/config.ini"
  (cd "$game" && exec setsid env "$@" ./vx) </dev/null 2>"$work/$name.err" &
  local vx=$!
  group=$vx
  local box seen=
  if ! box=$(wait_window '^警告$' 240 2>/dev/null); then fail "$name" "no box" "$work/$name.err"; return; fi
  for _ in $(seq 60); do seen=$(/usr/bin/python3 "$here/box_text.py" '^警告$') && break; sleep 0.5; done
  [ "$(sed -n 's/^text: //p' <<<"$seen")" = 'DirectSound関連の不明なエラー' ] ||
    fail "$name" "the box shows: $seen" "$work/$name.err"
  press_in "$box" Return
  local rc=0
  for _ in $(seq 300); do kill -0 "$vx" 2>/dev/null || break; sleep 0.1; done
  wait "$vx" || rc=$?
  group=
  [ "$rc" -eq 255 ] || { fail "$name" "vx ended with $rc, not 255" "$work/$name.err"; return; }
  expect "$name" "^vx: no audio device could be opened \\(audio driver alsa\\): ALSA: .+" "SDL's reason"
  expect "$name" '^vx: the game cannot start: no audio device could be opened$' "what could not start"
  echo "ok   $name: $(grep -m1 '^vx: no audio' "$work/$name.err")"
}
audio_case no-audio-device SDL_AUDIODRIVER=alsa AUDIODEV=nonexistent

# Wayland: the compositor's keyboard brings no compose complaint, whether
# the driver is named or the one left when there is no X display.
socket=vx-startup-$$
if start_weston "$socket" 800 600 "$work/weston.log"; then
  for named in wayland ""; do
    name=wayland-${named:-by-fallback}
    printf '[CONFIG]\nNAME=tester\nFullScreen=0\n' > "$game/config.ini"
    (cd "$game" && export WAYLAND_DISPLAY=$socket SDL_AUDIODRIVER=dummy \
       ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 &&
     if [ -n "$named" ]; then export SDL_VIDEODRIVER=$named; else unset SDL_VIDEODRIVER; fi &&
     unset DISPLAY && exec setsid ./vx) 2>"$work/$name.err" &
    vx=$!
    group=$vx
    # The game is up once it has drawn frames; the start's messages are out by then.
    for _ in $(seq 100); do grep -q 'vx' /proc/$vx/comm 2>/dev/null || break; sleep 0.1; done
    sleep 6
    kill -0 "$vx" 2>/dev/null || fail "$name" "the game ended at start" "$work/$name.err"
    kill -TERM "$vx" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$vx" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$vx" 2>/dev/null || true
    wait "$vx" 2>/dev/null || true
    group=
    ! grep -qi 'compose' "$work/$name.err" || fail "$name" "a compose complaint" "$work/$name.err"
    ! grep -q 'no display reachable' "$work/$name.err" || fail "$name" "no display found" "$work/$name.err"
    echo "ok   $name: no compose complaint"
  done
else
  fail wayland "weston did not start" "$work/weston.log"
fi

[ "$failures" -eq 0 ] || { echo "$failures start-up message case(s) failed" >&2; exit 1; }
echo "start-up messages: ok"
