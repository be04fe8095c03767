#!/usr/bin/env bash
# The README's nginx set-up, for real: vx_ranking.cgi --workers 2 keeps two
# resident ranking processes on a socket, a private nginx on 127.0.0.1
# passes "/ranking/vx_ranking.cgi" to them; a submission is stored and shown,
# a replay upload proves its entry, and workers killed with SIGKILL are
# replaced within a second.
set -euo pipefail
server_dir="$VX_BUILD_DIR/server"
work=$(mktemp -d /tmp/vxnginx.XXXXXX)
chmod 711 "$work"
keeper=
stop() {
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null
  # The keeper stops its own workers.
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null && wait "$keeper" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "$*" >&2; cat "$work/body" "$work/nginx-error.log" >&2 2>/dev/null; exit 1; }
mkdir -p "$work/www" "$work/bin"
cp "$server_dir/vx_ranking.cgi" "$work/bin/"
printf '[RANKING]\nHOST=127.0.0.1\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > "$work/ranking.ini"
printf '[SERVER]\nDATABASE=sqlite:%s\nSETTINGS=%s\nGAME=%s\nRUN_FOLDER=%s\n' "$work/ranking.db" "$work/ranking.ini" \
  "$VX_GAME_DIR" "$work/run" > "$work/ranking.conf"
VX_RANKING_CONFIG=$work/ranking.conf "$work/bin/vx_ranking.cgi" --workers 2 --socket "$work/ranking.sock" --mode 0666 \
  2> "$work/workers.log" &
keeper=$!
for _ in $(seq 100); do [ -S "$work/ranking.sock" ] && break; sleep 0.05; done
for _ in $(seq 20); do
  port=$(( 20000 + RANDOM % 20000 ))
  cat > "$work/nginx.conf" <<CONF
pid $work/nginx.pid;
error_log $work/nginx-error.log;
worker_processes 1;
events {}
http {
  access_log off;
  client_body_temp_path $work/body-temp;
  fastcgi_temp_path $work/fastcgi-temp;
  proxy_temp_path $work/proxy-temp;
  uwsgi_temp_path $work/uwsgi-temp;
  scgi_temp_path $work/scgi-temp;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
    location = /ranking/vx_ranking.cgi {
      include /etc/nginx/fastcgi_params;
      fastcgi_pass unix:$work/ranking.sock;
      client_max_body_size 200k;
    }
  }
}
CONF
  nginx -p "$work" -c "$work/nginx.conf" 2>/dev/null && break
done
base="http://127.0.0.1:$port/ranking/vx_ranking.cgi"
for _ in $(seq 100); do curl -s -o /dev/null "$base" && break; sleep 0.05; done
q() { "$server_dir/vx-ranking-query" "$work/ranking.ini" "$@"; }
status() { curl -s -o "$work/body" -w '%{http_code}' "$@"; }

[ "$(status "$base")" = 200 ] || fail "plain page"
[ "$(status "$base?$(q fan 0 513863 104 14)")" = 200 ] || fail "submission"
grep -q '<tr class="mark" id="you"><td>1</td><td class="name">fan</td><td>00000513863</td>' "$work/body" \
  || fail "no marked row"
[ "$(status -L -F name=fan -F "replay=@$VX_SOURCE_DIR/tests/fixtures/overheat-fever.rpy" "$base")" = 200 ] \
  || fail "proof refused"
grep -q '<td class="name">fan</td><td>00000513863</td><td>104</td><td>14</td><td> 25/03/24</td><td><a class="proven"' \
  "$work/body" || fail "no proven mark"
[ "$(status "http://127.0.0.1:$port/ranking.conf")" = 404 ] || fail "settings served"

# Every worker killed at once: within a second the next requests are served
# again, by two new workers.
workers() { ps -o pid= --ppid "$keeper" | tr -d ' '; }
before=$(workers)
[ "$(echo "$before" | wc -l)" = 2 ] || fail "not two workers: $before"
for pid in $before; do kill -9 "$pid"; done
killed=$(date +%s%N)
served=
for _ in $(seq 40); do
  if [ "$(status "$base")" = 200 ]; then served=$(date +%s%N); break; fi
  sleep 0.025
done
[ -n "$served" ] || fail "no answer after the workers were killed"
[ $(( (served - killed) / 1000000 )) -lt 1000 ] || fail "served again only after $(( (served - killed) / 1000000 )) ms"
for _ in $(seq 10); do [ "$(status "$base?page=1")" = 200 ] || fail "a request after the restart"; done
for _ in $(seq 40); do after=$(workers); [ "$(echo "$after" | wc -l)" = 2 ] && break; sleep 0.025; done
[ "$(echo "$after" | wc -l)" = 2 ] || fail "not two workers a second after the kill: $after"
for pid in $after; do echo "$before" | grep -qx "$pid" && fail "worker $pid was not replaced"; done
echo "nginx with vx_ranking.cgi --workers: ok"
