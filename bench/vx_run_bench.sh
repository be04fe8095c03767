#!/usr/bin/env bash
# The real vx under Xvfb, from exec to its title: time to the first presented
# frame and peak memory, through the software presenter and through the
# default renderer. Usage: vx_run_bench.sh BUILD_DIR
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
  (cd "$work" && echo "$EPOCHREALTIME" > start &&
     VX_FIRST_PRESENT_FILE="$work/first" SDL_AUDIODRIVER=dummy LD_PRELOAD="$probe" exec ./vx 2>/dev/null) &
  local vx=$!
  local game
  game=$(wait_window '^Tomvela$')
  for _ in $(seq 100); do [ -s "$work/first" ] && break; sleep 0.05; done
  local startup
  startup=$(awk -v a="$(cat "$work/start")" -v b="$(cat "$work/first")" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
  wait_brightness "$game" ">" 0.5 bench-title 120
  local peak
  peak=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$vx/status")
  press_in "$game" Escape
  wait "$vx" || true
  rm -rf "$work"
  [ -n "$label" ] || return 0
  echo "BENCH vx ($label): exec to first presented frame | $startup ms | goal: at most 150 ms (0.5x today's)"
  echo "BENCH vx ($label): peak memory to the title | $peak MiB | goal: at most 60 MiB"
}

# The first start of each call is the slowest, whichever presenter it uses
# (swapping the order moves the slowness with it): one start is run first
# and not counted, so both presenters are measured alike.
run_once "" 2
run_once "software presenter, HARD_TL=2" 2
run_once "default renderer, HARD_TL=0" 0
