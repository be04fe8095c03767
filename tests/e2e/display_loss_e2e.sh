#!/usr/bin/env bash
# The display server goes away under a running game, on X11 (an X server of
# this test's own is killed) and on Wayland (a nested weston is killed): the
# game ends within seconds with exit code 1 and says why, with no crash and
# no sanitizer report on the way out. And a request the X server refuses (a
# window already gone) is only noted: the program goes on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
work=$(mktemp -d)
xserver= weston_pid= vx=
trap 'for p in $vx $weston_pid $xserver; do kill "$p" 2>/dev/null || true; done
      rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A refused request: noted on stderr, and the program carries on.
probe_out=$(SDL_AUDIODRIVER=dummy "$VX_BUILD_DIR/tests/input/x_error_probe" 2>"$work/probe.err") ||
  fail "the probe ended with $?: $(cat "$work/probe.err")"
[ "$probe_out" = "went on" ] || fail "the probe said '$probe_out': $(cat "$work/probe.err")"
grep -q "the display refused a request" "$work/probe.err" || fail "no note of the refused request"

mkdir -p "$work/game"
cp -r "$VX_GAME_DIR"/. "$work/game/"
printf '[CONFIG]\nNAME=tester\nFullScreen=0\n' > "$work/game/config.ini"
cd "$work/game"

# Waits for the game to end by itself: its exit code in rc, or "hung".
wait_end() {
  rc=hung
  for _ in $(seq 150); do
    if ! kill -0 "$vx" 2>/dev/null; then
      rc=0
      wait "$vx" || rc=$?
      vx=
      return
    fi
    sleep 0.1
  done
}

# The game's ending: code 1, the message, nothing from the sanitizers.
check_ending() {  # LABEL RC ERRFILE
  [ "$2" = 1 ] || fail "$1: the game ended with $2, want 1: $(cat "$3")"
  grep -q "the connection to the display was lost" "$3" || fail "$1: no message: $(cat "$3")"
  if grep -Eq "AddressSanitizer|runtime error|LeakSanitizer" "$3"; then
    fail "$1: $(cat "$3")"
  fi
}

# X11: the game's window on an X server of its own, which is then killed.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xserver=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
own=:$(tr -dc '0-9' < "$work/display")
[ "$own" != ":" ] || fail "Xvfb did not start"
DISPLAY=$own SDL_AUDIODRIVER=dummy ./vx 2>"$work/x11.err" &
vx=$!
DISPLAY=$own wait_window '^Tomvela$' >/dev/null || fail "no game window: $(cat "$work/x11.err")"
sleep 1
kill "$xserver"
wait "$xserver" 2>/dev/null || true
xserver=
wait_end
check_ending X11 "$rc" "$work/x11.err"

# Wayland: a weston nested in the test's display, killed under the game.
socket=vx-loss-$$
start_weston "$socket" 640 480 "$work/weston.log" || fail "weston did not start"
# (No leak check on Wayland: SDL unloads the libraries it opened before the
# check at exit; the message and the exit code are what is tested here.)
(export WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy
 export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
 unset DISPLAY
 exec ./vx 2>"$work/wayland.err") &
vx=$!
wait_brightness "$output" ">" 0.6 loss-wayland-title 80 || fail "no title on Wayland: $(cat "$work/wayland.err")"
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=
wait_end
check_ending Wayland "$rc" "$work/wayland.err"
echo "display loss: X11 and Wayland end with code 1 and a message"
