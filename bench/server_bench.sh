#!/usr/bin/env bash
# Submissions per second through lighttpd and the ranking CGI on this machine.
# Usage: server_bench.sh BUILD_DIR [COUNT]
set -euo pipefail
build=$1
count=${2:-2000}
server_dir="$build/server"
work=$(mktemp -d)
trap 'kill $(cat "$work/lighttpd.pid" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/www/ranking"
cp "$server_dir/vx_ranking.cgi" "$work/www/ranking/"
printf '[RANKING]\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > "$work/ranking.ini"
printf '[SERVER]\nDATABASE=%s\nSETTINGS=%s\n' "$work/ranking.db" "$work/ranking.ini" > "$work/www/ranking/vx_ranking.conf"
# A free port: try a few random ones until lighttpd binds.
for _ in $(seq 20); do
  port=$(( 20000 + RANDOM % 20000 ))
  cat > "$work/lighttpd.conf" <<CONF
server.document-root = "$work/www"
server.bind = "127.0.0.1"
server.port = $port
server.pid-file = "$work/lighttpd.pid"
server.errorlog = "$work/error.log"
server.modules = ("mod_cgi")
cgi.assign = (".cgi" => "")
CONF
  lighttpd -f "$work/lighttpd.conf" 2>/dev/null && break
done
for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/" >/dev/null 2>&1 && break; sleep 0.05; done
base="http://127.0.0.1:$port/ranking/vx_ranking.cgi"
for i in $(seq 1 "$count"); do
  echo "$base?$("$server_dir/vx-ranking-query" "$work/ranking.ini" "b$i" 0 $((20000 + i)) 3 1)"
done > "$work/urls"
start=$(date +%s.%N)
xargs -P 8 -n 50 curl -s < "$work/urls" > /dev/null
end=$(date +%s.%N)
rate=$(awk -v n="$count" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", n / (b - a) }')
printf 'BENCH ranking server submissions (8 clients) | %s submissions/s | goal: none set\n' "$rate"
