#!/usr/bin/env bash
# The web build's checker (vx-replay.js under node) against the Linux one on
# every golden replay: the same summary, the same trace of every frame, the
# same pictures; and the web build's cos/sin table is the Linux build's.
set -euo pipefail
web=$VX_SOURCE_DIR/build-web/wasm
node_run() { node --no-experimental-fetch "$@"; }
work=$(mktemp -d /tmp/vx-webcheck.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

"$VX_TRIG_TABLE" > "$work/trig-linux"
node_run "$web/tests-web/trig_table.js" > "$work/trig-web"
cmp "$work/trig-linux" "$work/trig-web" || fail "the cos/sin tables differ"

for fixture in "$VX_SOURCE_DIR"/tests/fixtures/*.rpy; do
  name=$(basename "$fixture")
  "$VX_GAME_DIR/vx-replay" "$fixture" --trace > "$work/linux.trace" || true
  node_run "$web/game/vx-replay.js" "$fixture" --trace > "$work/web.trace" || true
  [ -s "$work/linux.trace" ] || fail "$name: no trace from the Linux checker"
  cmp "$work/linux.trace" "$work/web.trace" || fail "$name: the traces differ"
  for frame in 1 600 3000; do
    "$VX_GAME_DIR/vx-replay" --picture "$frame" "$fixture" "$work/linux.png" 2>/dev/null || continue
    node_run "$web/game/vx-replay.js" --picture "$frame" "$fixture" "$work/web.png"
    /usr/bin/python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import png_pixels
a = png_pixels.read_rgba(sys.argv[2])
b = png_pixels.read_rgba(sys.argv[3])
sys.exit(0 if a == b else 1)' "$VX_SOURCE_DIR/tests/web" "$work/linux.png" "$work/web.png" \
      || fail "$name: frame $frame differs"
  done
  echo "$name: same summary, trace and pictures"
done
