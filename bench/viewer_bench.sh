#!/usr/bin/env bash
# The replay viewer: its size as it travels (gzip), its seek pass and its
# share of a core at 1x in headless chromium behind a private lighttpd, and
# the web build's checker under node beside the native one.
# Usage: viewer_bench.sh BUILD_DIR
set -uo pipefail
build=$1
src=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$build/server/vx_ranking.cgi" ] || { echo "no ranking server in $build" >&2; exit 0; }
size=$("$src/scripts/build-web" --linux-game "$build/game" 2>>/dev/stderr | awk '/compressed/ { print $2 }')
[ -n "$size" ] || { echo "the web build failed" >&2; exit 0; }
echo "BENCH viewer: dist/web compressed (gzip: program, script, page, data) | $(awk -v s="$size" 'BEGIN { printf "%.2f", s / 1e6 }') MB | goal: at most 3 MB"

long="$src/tests/fixtures/long-busy.rpy"
core=$(( $(nproc) - 1 ))
frames=$("$build/game/vx-replay" "$long" | awk '/^frames:/ { print $2 }')
a=$EPOCHREALTIME
taskset -c "$core" node --no-experimental-fetch "$src/build-web/wasm/game/vx-replay.js" "$long" >/dev/null
b=$EPOCHREALTIME
awk -v n="$frames" -v a="$a" -v b="$b" 'BEGIN {
  printf "BENCH replay checker under node (WebAssembly): long-busy.rpy, whole run, one core | %d frames/s | goal: at least 23000 frames/s\n", n / (b - a) }'

SERVER_DIR=$build/server source "$src/server/lighttpd-local.sh"
cp -r "$src/dist/web/." "$work/www/ranking/"
mkdir -p "$work/www/replays"
cp "$long" "$work/www/replays/"
cat >> "$work/lighttpd.conf" <<'CONF'
mimetype.assign = (".html" => "text/html; charset=utf-8", ".js" => "text/javascript",
  ".css" => "text/css", ".wasm" => "application/wasm", ".json" => "application/json",
  ".gz" => "application/gzip")
CONF
kill -USR1 "$(cat "$work/lighttpd.pid")"
sleep 0.5
/usr/bin/python3 "$src/bench/viewer_bench.py" "http://127.0.0.1:$port/ranking" "../replays/long-busy.rpy"
