#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real game within 2 s whatever it is
# doing: on the title, in a play, with its sound thread stuck on a full pipe
# (the disk audio driver writing into a FIFO nobody reads: the normal end
# then waits for that thread for good, and the deadline ends the process),
# and blocked in an open at start (the same FIFO without a reader). On a
# real X server the game runs full screen at a switched mode, and the
# desktop has its own mode back after every way out. Prints the table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
work=$(mktemp -d)
group= reader=
trap 'for p in $group $reader; do kill -KILL -- -"$p" 2>/dev/null || kill -KILL "$p" 2>/dev/null || true; done
      rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/vx.err" ] && tail -20 "$work/vx.err" >&2; exit 1; }
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

if [ -n "${VX_DESKTOP_MODE:-}" ]; then
  display='FullScreen=1\nVSYNC_WAIT=1\nWidth=640\nHeight=480\n'
else
  display='FullScreen=0\n'
fi

# "WIDTHxHEIGHT RATE" of the mode the display is in, the rate rounded.
current_mode() {
  xrandr --current | awk '/\*/ { for (i = 2; i <= NF; i++) if ($i ~ /\*/) {
    r = $i; gsub(/[*+]/, "", r); printf "%s %d\n", $1, r + 0.5; exit } }'
}
wait_mode() {
  for _ in $(seq 100); do [ "$(current_mode)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

# White share of a screenshot of the game window, in percent.
white() { convert "$1" -threshold 90% -format '%[fx:int(100*mean)]' info:; }
await_white() {  # test, seconds
  for _ in $(seq $(( $2 * 4 ))); do
    [ "$(white "$(shot signals-now "$window")")" $1 ] && return 0
    sleep 0.25
  done
  return 1
}

# Starts the game in a fresh folder, sound through $1 (an SDL audio driver,
# "disk" writing into the FIFO audio.fifo), as the leader of its own group.
start() {
  rm -rf "$work/game"
  cp -r "$VX_GAME_DIR" "$work/game"
  printf "[CONFIG]\nNAME=tester\nSOUND=1\nBGM=1\n$display" > "$work/game/config.ini"
  mkfifo "$work/game/audio.fifo"
  (cd "$work/game" && SDL_AUDIODRIVER=$1 SDL_DISKAUDIOFILE="$work/game/audio.fifo" \
     exec setsid ./vx 2>"$work/vx.err") &
  group=$!
}

to_title() {
  window=$(wait_window '^Tomvela$') || fail "$1: no game window"
  await_white "-ge 50" 40 || fail "$1: the title never came up"
  sleep 1.5
}

# Sends signal $2 (and $3 a moment later, if given); the game must be gone
# within 2 s of the first, with exit status $4. Adds a row to the table.
end_by() {
  local name=$1 first=$2 second=$3 want=$4
  local t0 t1 rc=0
  if [ -n "${VX_DESKTOP_MODE:-}" ]; then
    wait_mode "640x480 60" || fail "$name: the display is at $(current_mode), not switched"
  fi
  t0=$(date +%s%N)
  kill -"$first" "$group"
  if [ -n "$second" ]; then sleep 0.3; kill -"$second" "$group" 2>/dev/null || true; fi
  while kill -0 "$group" 2>/dev/null; do
    t1=$(date +%s%N)
    [ $(( (t1 - t0) / 1000000 )) -lt 5000 ] || fail "$name: still running 5 s after SIG$first"
    sleep 0.02
  done
  t1=$(date +%s%N)
  wait "$group" || rc=$?
  group=
  local ms=$(( (t1 - t0) / 1000000 ))
  [ "$ms" -le 2000 ] || fail "$name: ended $ms ms after SIG$first"
  [ "$rc" -eq "$want" ] || fail "$name: exit status $rc, expected $want"
  local mode=windowed
  if [ -n "${VX_DESKTOP_MODE:-}" ]; then
    wait_mode "$VX_DESKTOP_MODE" || fail "$name: the desktop stayed at $(current_mode)"
    mode=$(current_mode)
  fi
  if [ -n "$reader" ]; then kill "$reader" 2>/dev/null || true; wait "$reader" 2>/dev/null || true; reader=; fi
  table+=("$(printf '%-36s %-17s exit %3d  gone after %4d ms  mode after: %s' \
    "$name" "SIG$first${second:+ + SIG$second}" "$rc" "$ms" "$mode")")
}

# A reader that opens the FIFO and never reads: the sound thread's writes
# block once the pipe is full.
stall_sound() {
  sleep 1000 <"$work/game/audio.fifo" &
  reader=$!
}

table=()
for sig in TERM INT HUP; do
  start dummy
  to_title "title, SIG$sig"
  end_by "on the title" "$sig" "" 0
done

start dummy
to_title "play"
xdotool windowfocus --sync "$window"
click 1
await_white "-le 20" 10 || fail "play: no play on screen"
sleep 1
end_by "in a play" TERM "" 0

start disk
stall_sound
to_title "stuck sound"
end_by "sound thread stuck on a full pipe" TERM "" 143

start disk
stall_sound
to_title "stuck sound, twice"
end_by "sound thread stuck, asked twice" TERM TERM 143

# Nobody opens the FIFO: the sound's open blocks during start-up. The
# interrupted open fails the sound, and its start-up box is not answered.
start disk
wait_window '^Tomvela$' >/dev/null || fail "blocked open: no game window"
sleep 2
end_by "blocked in an open at start" TERM "" 143

printf '%s\n' "${table[@]}"
echo "end signals: ok"
