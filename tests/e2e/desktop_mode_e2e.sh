#!/usr/bin/env bash
# On a real X server (run-on-xorg: a 1280x1024 desktop at 75 Hz, openbox):
# the game switches the display for full screen and gives the desktop its
# own mode back on every way out, as xrandr reports it afterwards. Also the
# mode chosen without the vertical-blank wait. Prints the table of ways out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
[ -n "${VX_DESKTOP_MODE:-}" ] || { echo "needs the desktop of run-on-xorg" >&2; exit 1; }
work=$(mktemp -d)
group=
trap 'if [ -n "$group" ]; then kill -- -"$group" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/vx.err" ] && tail -20 "$work/vx.err" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
# The crash cases need the game's own handler, not the address checker's.
export ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0

# "WIDTHxHEIGHT RATE" of the mode the display is in, the rate rounded.
current_mode() {
  xrandr --current | awk '/\*/ { for (i = 2; i <= NF; i++) if ($i ~ /\*/) {
    r = $i; gsub(/[*+]/, "", r); printf "%s %d\n", $1, r + 0.5; exit } }'
}

# Waits until the display is in mode $1; false after 10 s.
wait_mode() {
  for _ in $(seq 100); do [ "$(current_mode)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

# A game folder with config.ini holding $1 (printf form); started in it as
# the leader of its own process group.
start() {
  rm -rf "$work/game"
  cp -r "$VX_GAME_DIR" "$work/game"
  printf "[CONFIG]\nNAME=tester\n$1" > "$work/game/config.ini"
  (cd "$work/game" && exec setsid ./vx 2>"$work/vx.err") &
  group=$!
}

# Waits (30 s at most) for the game to end; its exit status in $rc.
ended() {
  for _ in $(seq 300); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$group" 2>/dev/null && return 1
  rc=0
  wait "$group" || rc=$?
  group=
}

table=()
switched='FullScreen=1\nVSYNC_WAIT=1\nWidth=640\nHeight=480\n'

# One way out: starts the game switched to 640x480 at 60 Hz, lets the
# title come up, ends it by $2 (a function), expects exit status $3 and the
# desktop's own mode after.
way_out() {
  local name=$1 how=$2 want=$3 config=${4:-$switched}
  start "$config"
  wait_mode "640x480 60" || fail "$name: the display did not switch (it is $(current_mode))"
  # (The renderer may make the window anew after the switch: it is looked
  # for once the game is drawing.)
  sleep 3
  local game
  game=$(wait_window '^Tomvela$') || fail "$name: no game window"
  "$how" "$game"
  ended || fail "$name: the game did not end"
  [ "$rc" -eq "$want" ] || fail "$name: exit status $rc, expected $want"
  wait_mode "$VX_DESKTOP_MODE" || fail "$name: the desktop stayed at $(current_mode)"
  table+=("$(printf '%-34s exit %3d   mode after: %s' "$name" "$rc" "$(current_mode)")")
}

by_escape() { press_in "$1" Escape; }
by_close() { xdotool windowfocus --sync "$1"; sleep 0.2; xdotool key alt+F4; }
by_signal() { kill -"$1" "$group"; }
by_term() { by_signal TERM; }
by_int() { by_signal INT; }
by_hup() { by_signal HUP; }
by_segv() { by_signal SEGV; }
by_abrt() { by_signal ABRT; }

way_out "Escape" by_escape 0
way_out "window closed (Alt+F4, openbox)" by_close 0
way_out "SIGTERM" by_term 0
way_out "SIGINT" by_int 0
way_out "SIGHUP" by_hup 0
way_out "SIGSEGV (crash)" by_segv $((128 + 11))
way_out "SIGABRT (crash)" by_abrt $((128 + 6))

# The id of the visible box (zenity's window) titled like $1, within 30 s.
find_box() {
  for _ in $(seq 120); do
    for w in $(xdotool search --onlyvisible --class '^zenity$' 2>/dev/null || true); do
      if xdotool getwindowname "$w" 2>/dev/null | grep -Eq -- "$1"; then echo "$w"; return 0; fi
    done
    sleep 0.25
  done
  return 1
}

# Failure boxes after the switch: while the box is up the desktop already
# has its mode back; answered, the game ends with -1 and it stays so.
failure_box() {
  local name=$1 title=$2 config=$3 prepare=$4
  rm -rf "$work/game"
  cp -r "$VX_GAME_DIR" "$work/game"
  printf "[CONFIG]\nNAME=tester\n$config" > "$work/game/config.ini"
  $prepare
  (cd "$work/game" && exec setsid ./vx 2>"$work/vx.err") &
  group=$!
  local box
  box=$(find_box "$title") || { ps -o pid,stat,cmd -g "$group" >&2 || true; fail "$name: no box"; }
  wait_mode "$VX_DESKTOP_MODE" || fail "$name: the box is up at $(current_mode)"
  wait_brightness "$box" ">" 0.6 "mode-box-$name" 40 || fail "$name: the box is not in sight"
  shot "mode-desktop-$name" >/dev/null
  # Looked for again: the box may have made its window anew meanwhile.
  box=$(find_box "$title") || fail "$name: the box went away"
  xdotool windowfocus --sync "$box" 2>/dev/null || fail "$name: the box cannot take the focus"
  xdotool key Return
  ended || fail "$name: the game did not end after its box"
  [ "$rc" -eq 255 ] || fail "$name: exit status $rc"
  wait_mode "$VX_DESKTOP_MODE" || fail "$name: the desktop stayed at $(current_mode)"
  table+=("$(printf '%-34s exit %3d   mode after: %s' "box: $name" "$rc" "$(current_mode)")")
}
no_font() { rm "$work/game/data/font.dds"; }
no_sound() { rm "$work/game/data/bell02.wav"; }
nothing() { :; }
failure_box texture '^超警告$' "$switched" no_font
failure_box sound-file '^エラー$' "$switched" no_sound
failure_box renderer '^警告$' "${switched}HARD_TL=5\n" nothing

# Without the vertical-blank wait: the desktop's size keeps its rate (no
# switch at all), another size takes the rate nearest 60 Hz.
choose() {
  local config=$1 want=$2
  start "FullScreen=1\nVSYNC_WAIT=0\n$config"
  sleep 3
  local game
  game=$(wait_window '^Tomvela$') || fail "no game window"
  [ "$(current_mode)" = "$want" ] || fail "$config: the display is at $(current_mode), expected $want"
  press_in "$game" Escape
  ended || fail "the game did not end"
  wait_mode "$VX_DESKTOP_MODE" || fail "the desktop stayed at $(current_mode)"
  table+=("$(printf '%-34s during: %s' "no vsync, $(printf "$config" | tr '\n' ' ')" "$want")")
}
choose 'Width=1280\nHeight=1024\n' "1280x1024 75"
choose 'Width=800\nHeight=600\n' "800x600 60"
choose 'Width=1280\nHeight=960\n' "1280x960 60"

echo "desktop before: $VX_DESKTOP_MODE"
printf '%s\n' "${table[@]}"
echo "desktop mode: ok"
