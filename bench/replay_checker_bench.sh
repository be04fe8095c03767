#!/usr/bin/env bash
# The replay checker on the longest golden replay, one core: its Playing
# frames per second of the whole run (start-up and result scene included).
# Usage: bench/replay_checker_bench.sh BUILD_DIR
set -uo pipefail
build=$1
src=$(cd "$(dirname "$0")/.." && pwd)
checker="$build/game/vx-replay"
[ -x "$checker" ] || { echo "no $checker" >&2; exit 0; }
longest=""
most=0
for f in "$src"/tests/fixtures/*.rpy; do
  case $(basename "$f") in desync-*) continue ;; esac
  frames=$("$checker" "$f" 2>/dev/null | awk '/^frames:/{print $2}')
  if [ -n "$frames" ] && [ "$frames" -gt "$most" ]; then most=$frames; longest=$f; fi
done
[ -n "$longest" ] || { echo "no golden replay" >&2; exit 0; }
best=""
for _ in 1 2 3; do
  start=$(date +%s.%N)
  taskset -c 0 "$checker" "$longest" >/dev/null 2>&1
  end=$(date +%s.%N)
  t=$(awk -v a="$start" -v b="$end" 'BEGIN{print b - a}')
  if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN{exit !(t < b)}'; then best=$t; fi
done
fps=$(awk -v n="$most" -v t="$best" 'BEGIN{printf "%d", n / t}')
echo "BENCH replay checker, $(basename "$longest") ($most frames), one core | $fps frames/s | goal: 60000 frames/s"
