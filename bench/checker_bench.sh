#!/usr/bin/env bash
# The replay checker on one core: the long busy golden replay (whole run,
# start-up and result scene included) and the shortest one, in alternating
# runs; medians. The fixed start-up is where the line through the two runs
# meets zero frames.
# Usage: checker_bench.sh BUILD_DIR [RUNS]
set -uo pipefail
build=$1
runs=${2:-7}
src=$(cd "$(dirname "$0")/.." && pwd)
checker="$build/game/vx-replay"
[ -x "$checker" ] || { echo "no $checker" >&2; exit 0; }
long="$src/tests/fixtures/long-busy.rpy"
short="$src/tests/fixtures/ball-lost.rpy"
frames() { "$checker" "$1" 2>/dev/null | awk '/^frames:/{print $2}'; }
nl=$(frames "$long")
ns=$(frames "$short")
[ -n "$nl" ] && [ -n "$ns" ] || { echo "the checker read no golden replay" >&2; exit 0; }
# The last core: the others see the most of the machine's other work.
core=$(( $(nproc) - 1 ))
timed() {
  local a b
  a=$EPOCHREALTIME
  taskset -c "$core" "$checker" "$1" >/dev/null 2>&1
  b=$EPOCHREALTIME
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
tl=() ts=()
for _ in $(seq "$runs"); do
  tl+=("$(timed "$long")")
  ts+=("$(timed "$short")")
done
ml=$(printf '%s\n' "${tl[@]}" | median)
ms=$(printf '%s\n' "${ts[@]}" | median)
awk -v nl="$nl" -v ns="$ns" -v tl="$ml" -v ts="$ms" 'BEGIN {
  per = (tl - ts) / (nl - ns); fixed = ts - ns * per
  if (fixed < 0) fixed = 0
  printf "BENCH replay checker: long-busy.rpy (%d frames), whole run, one core | %d frames/s | goal: at least 100000 frames/s (7x today'"'"'s)\n", nl, nl / tl
  printf "BENCH replay checker: fixed start-up (no replay) | %.1f ms | goal: at most 15 ms (0.5x today'"'"'s)\n", fixed * 1000
}'
