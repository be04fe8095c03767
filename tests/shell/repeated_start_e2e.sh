#!/usr/bin/env bash
# The game's start on a display that is busy or slow to come: many starts
# in a row to the title and Escape while other clients keep connecting to
# the X server, each ending with exit 0; a display that comes up a moment
# after the game; and no display at all, which is said as such (not as an
# input failure). Prints the figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/../e2e" && pwd)
source "$here/e2e_lib.sh"
work=$(mktemp -d)
pid= storm= late=
trap 'for p in $pid $storm $late; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
starts=${VX_REPEATED_STARTS:-100}

cp -r "$VX_GAME_DIR" "$work/game"
printf '[CONFIG]\nNAME=tester\nFullScreen=0\n' > "$work/game/config.ini"
# The boxes the game shows, written down instead of shown.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/boxes"\n' "$work" > "$work/bin/zenity"
chmod +x "$work/bin/zenity"
export PATH=$work/bin:$PATH

# One start: the window, Escape, the end. Its exit status in $rc.
start_and_escape() {
  (cd "$work/game" && exec ./vx 2>"$work/vx.err") &
  pid=$!
  local id=
  for _ in $(seq 400); do
    id=$(xdotool search --onlyvisible --name '^Tomvela$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.025
  done
  if [ -n "$id" ]; then
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Escape
  fi
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  rc=0
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; rc=124; }
  wait "$pid" || rc=$?
  pid=
}

# Other clients coming and going all the time, as a test harness polling
# for windows does.
( while :; do xdotool search --onlyvisible --name . >/dev/null 2>&1 || true; done ) &
storm=$!
ok=0 retried=0
for n in $(seq "$starts"); do
  start_and_escape
  if [ "$rc" -ne 0 ]; then
    fail "start $n of $starts ended with $rc: $(cat "$work/boxes" 2>/dev/null; tail -5 "$work/vx.err")"
  fi
  ok=$((ok + 1))
  grep -q "no display yet" "$work/vx.err" && retried=$((retried + 1))
done
kill "$storm"; wait "$storm" 2>/dev/null || true; storm=

# A display number nobody uses, for the display that comes late and for
# the one that never comes.
free_display() {
  local n
  for n in $(shuf -i 300-900 -n 50); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return 0; }
  done
  return 1
}

number=$(free_display) || fail "no free display number"
DISPLAY=:$number start_and_escape &
waiter=$!
sleep 0.4
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
late=$!
export DISPLAY=:$number
wait "$waiter" || fail "a display 0.4 s late: the start ended with an error: $(cat "$work/boxes" 2>/dev/null)"
grep -q "no display yet" "$work/vx.err" || fail "a display 0.4 s late: it was not waited for"
kill "$late"; wait "$late" 2>/dev/null || true; late=

number=$(free_display) || fail "no free display number"
rm -f "$work/boxes"
rc=0
(cd "$work/game" && DISPLAY=:$number exec ./vx 2>"$work/vx.err") || rc=$?
[ "$rc" -eq 255 ] || fail "without a display: exit status $rc"
grep -q "DirectGraphics" "$work/boxes" || fail "without a display the box said: $(cat "$work/boxes")"

echo "starts to the title and Escape, other clients connecting all the while: $ok of $starts ended with 0"
echo "starts that found the display refusing at first and tried again: $retried"
echo "a display 0.4 s late: waited for, exit 0; no display: $(head -1 "$work/boxes")"
echo "repeated start: ok"
