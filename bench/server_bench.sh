#!/usr/bin/env bash
# Submissions per second through lighttpd and the ranking CGI on this machine.
# Usage: server_bench.sh BUILD_DIR [COUNT]
set -euo pipefail
build=$1
count=${2:-2000}
server_dir="$build/server"
SERVER_DIR=$server_dir source "$(dirname "$0")/../server/lighttpd-local.sh"
for i in $(seq 1 "$count"); do
  echo "$base?$("$server_dir/vx-ranking-query" "$work/ranking.ini" "b$i" 0 $((20000 + i)) 3 1)"
done > "$work/urls"
start=$(date +%s.%N)
xargs -P 8 -n 50 curl -s < "$work/urls" > /dev/null
end=$(date +%s.%N)
rate=$(awk -v n="$count" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", n / (b - a) }')
printf 'BENCH ranking server submissions (8 clients) | %s submissions/s | goal: none set\n' "$rate"
