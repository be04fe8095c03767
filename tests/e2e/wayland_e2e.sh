#!/usr/bin/env bash
# On Wayland: a weston of this test's own, nested in the test's X display
# (its X11 back end gives it a seat: the X pointer and keyboard). The mouse
# probe reads relative movement and a press through the game's Input; the
# game draws its logo and title, a click starts a play, and Escape ends it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
work=$(mktemp -d)
weston_pid= group=
trap 'if [ -n "$group" ]; then kill -- -"$group" 2>/dev/null || true; fi
      if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
      rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

socket=vx-wayland-$$
# The kiosk shell gives each window the whole output, so the pointer is over
# it wherever it rests (the desktop shell places windows at random).
start_weston "$socket" 800 600 "$work/weston.log" || fail "weston did not start"

# Runs a program as a Wayland client only (no X display to fall back to),
# as the leader of its own process group. (No leak check: SDL unloads the
# Wayland and decoration libraries it opened before the check at exit, which
# then cannot tell their allocations from ours; the X11 runs check the same
# code.)
on_wayland() {
  (export WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy
   export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
   unset DISPLAY
   exec setsid "$@") &
  group=$!
}

# The pointer rests inside weston's output, where the probe's window opens.
xdotool mousemove --sync --window "$output" 300 300
probe_out="$work/probe.out"
on_wayland "$VX_BUILD_DIR/tests/input/mouse_probe" 5 >"$probe_out" 2>"$work/probe.err"
for _ in $(seq 100); do grep -q ready "$probe_out" && break; sleep 0.05; done
sleep 1
# The window has appeared under the resting pointer: a small move there and
# back gives it the pointer, a press the focus (counted once); then moves.
xdotool mousemove_relative -- 5 5; sleep 0.2
xdotool mousemove_relative -- -5 -5; sleep 0.2
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.3
xdotool mousemove_relative -- 30 20; sleep 0.2
xdotool mousemove_relative -- 10 -5; sleep 0.2
shot wayland-probe "$output" >/dev/null
wait "$group" || fail "probe: $(cat "$work/probe.err")"
group=
line=$(grep moved "$probe_out") || fail "probe said nothing"
read -r _ dx dy _ left _ <<<"$line"
# (Whether the move that brought the pointer in counts is the compositor's
# affair: within 5 of the moves made afterwards.)
[ "$dx" -ge 35 ] && [ "$dx" -le 45 ] && [ "$dy" -ge 10 ] && [ "$dy" -le 20 ] ||
  fail "probe moved $dx $dy, want about 40 15"
[ "$left" -eq 1 ] || fail "probe saw $left presses, want 1"

# The game: its dark logo, then the bright title.
cp -r "$VX_GAME_DIR"/. "$work/game/" 2>/dev/null || { mkdir -p "$work/game"; cp -r "$VX_GAME_DIR"/. "$work/game/"; }
printf '[CONFIG]\nNAME=tester\nFullScreen=0\n' > "$work/game/config.ini"
cd "$work/game"
on_wayland ./vx 2>"$work/vx.err"
vx=$group
wait_brightness "$output" "<" 0.35 wayland-logo 80 || fail "no logo drawn: $(cat "$work/vx.err")"
wait_brightness "$output" ">" 0.6 wayland-title 80 || fail "no title drawn"
started=
for _ in $(seq 8); do
  sleep 0.5
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
  if wait_brightness "$output" "<" 0.3 wayland-play 6 2>/dev/null; then started=1; break; fi
done
[ -n "$started" ] || fail "a click on the title did not start a play"
for _ in $(seq 20); do xdotool mousemove_relative -- 12 6; sleep 0.03; done
shot wayland-play "$output" >/dev/null
xdotool key Escape
rc=0
for _ in $(seq 100); do kill -0 "$vx" 2>/dev/null || break; sleep 0.1; done
wait "$vx" || rc=$?
group=
[ "$rc" -eq 0 ] || { cat "$work/vx.err" >&2; fail "the game ended with $rc after Escape"; }
echo "wayland: ok"
