#!/usr/bin/env bash
# The real vx under Xvfb, steered by xdotool through the title into a play:
# time from start to the first presented frame, processor time per second of
# play, and peak memory. Usage: vx_run_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
VX_BUILD_DIR=$build source "$src/tests/e2e/e2e_lib.sh"
probe="$build/bench-tools/first_present_probe.so"

run_once() {
  local label=$1 hardtl=$2
  local work
  work=$(mktemp -d)
  cp -r "$build/game"/. "$work/"
  printf '[CONFIG]\nFullScreen=0\nNAME=bench\nHARD_TL=%s\n' "$hardtl" > "$work/config.ini"
  (cd "$work" && start=$(date +%s.%N) && echo "$start" > start &&
     VX_FIRST_PRESENT_FILE="$work/first" SDL_AUDIODRIVER=dummy LD_PRELOAD="$probe" exec ./vx 2>/dev/null) &
  local vx=$!
  local game
  game=$(wait_window '^Tomvela$')
  for _ in $(seq 100); do [ -s "$work/first" ] && break; sleep 0.05; done
  local startup
  startup=$(awk -v a="$(cat "$work/start")" -v b="$(cat "$work/first")" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
  wait_brightness "$game" ">" 0.5 bench-title 120
  xdotool windowfocus --sync "$game"
  xdotool mousemove 1 1; sleep 0.2; xdotool mousemove --window "$game" 320 240
  for _ in $(seq 8); do
    sleep 0.5; click 1
    wait_brightness "$game" "<" 0.3 bench-play 6 2>/dev/null && break
  done
  local pid
  pid=$(pgrep -f "^./vx" -P "$vx" 2>/dev/null || echo "$vx")
  local hz t0 t1
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14 + $15}' "/proc/$vx/stat")
  local s0
  s0=$(date +%s.%N)
  for _ in $(seq 200); do xdotool mousemove_relative -- $((RANDOM % 31 - 15)) $((RANDOM % 31 - 15)); sleep 0.05; done
  t1=$(awk '{print $14 + $15}' "/proc/$vx/stat")
  local s1
  s1=$(date +%s.%N)
  local cpu
  cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$s0" -v e="$s1" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }')
  local peak
  peak=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$vx/status")
  press_in "$game" Escape
  wait "$vx" || true
  rm -rf "$work"
  echo "BENCH vx ($label): start to first presented frame | $startup ms | goal: below 300 ms"
  echo "BENCH vx ($label): processor time per second of play | $cpu % of a core | goal: below 15 %"
  echo "BENCH vx ($label): peak memory | $peak MB | goal: below 100 MB"
}

run_once "SDL software renderer, HARD_TL=2" 2
run_once "accelerated renderer, HARD_TL=0" 0
