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
# A desktop without its panel: nothing there for a stray click to start.
printf '[shell]\npanel-position=none\n' > "$work/weston.ini"
weston --backend=x11-backend.so --use-pixman --socket="$socket" --width=800 --height=600 \
  --idle-time=0 --config="$work/weston.ini" --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 200); do grep -q "window id" "$work/weston.log" 2>/dev/null && break; sleep 0.05; done
output=$(sed -n 's/.*x11 output.*window id \([0-9]*\).*/\1/p' "$work/weston.log" | head -1)
[ -n "$output" ] || { cat "$work/weston.log" >&2; fail "weston did not start"; }
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "no Wayland socket"
for _ in $(seq 200); do xwininfo -id "$output" 2>/dev/null | grep -q IsViewable && break; sleep 0.05; done

# Runs a program as a Wayland client only (no X display to fall back to),
# as the leader of its own process group.
on_wayland() {
  (export WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy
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
# A press gives the probe's surface the focus (and counts once); then moves.
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.3
xdotool mousemove_relative -- 30 20; sleep 0.2
xdotool mousemove_relative -- 10 -5; sleep 0.2
shot wayland-probe "$output" >/dev/null
wait "$group" || fail "probe: $(cat "$work/probe.err")"
group=
line=$(grep moved "$probe_out") || fail "probe said nothing"
read -r _ dx dy _ left _ <<<"$line"
[ "$dx" -eq 40 ] && [ "$dy" -eq 15 ] || fail "probe moved $dx $dy, want 40 15"
[ "$left" -eq 1 ] || fail "probe saw $left presses, want 1"

# The game: its dark logo, then the bright title on weston's grey desktop.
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
