#!/usr/bin/env bash
# The ranking server behind a real lighttpd with mod_cgi on 127.0.0.1: the
# tool's address is accepted and shown, forged ones are refused, and 20
# concurrent clients lose nothing.
set -euo pipefail
server_dir="$VX_BUILD_DIR/server"
work=$(mktemp -d)
trap 'kill $(cat "$work/lighttpd.pid" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/www/ranking"
cp "$server_dir/vx_ranking.cgi" "$work/www/ranking/"
cat > "$work/ranking.ini" <<INI
[RANKING]
HOST=127.0.0.1
P=7919
Q=104729
R=31
S=1000003
T=4099
INI
cat > "$work/www/ranking/vx_ranking.conf" <<CONF
[SERVER]
DATABASE=$work/ranking.db
SETTINGS=$work/ranking.ini
CONF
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
server.max-worker = 1
cgi.assign = (".cgi" => "")
CONF
  lighttpd -f "$work/lighttpd.conf" 2>/dev/null && break
done
for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/" >/dev/null 2>&1 && break; sleep 0.05; done
base="http://127.0.0.1:$port/ranking/vx_ranking.cgi"
q() { "$server_dir/vx-ranking-query" "$work/ranking.ini" "$@"; }
status() { curl -s -o "$work/body" -w '%{http_code}' "$1"; }

# Plain page, then the tool's address: stored and marked.
[ "$(status "$base")" = 200 ]
addr="$base?$(q alice 0 123456 42 7)"
[ "$(status "$addr")" = 200 ]
grep -q 'class="mark"' "$work/body"
grep -q '00000123456' "$work/body"
grep -q 'alice' "$work/body"

# Forged and malformed submissions: 400 with a reason, nothing stored.
[ "$(status "$base?$(q mallory 0 999999 42 7 --forge)")" = 400 ]
grep -q 'refused' "$work/body"
[ "$(status "$base?v4=x")" = 400 ]
[ "$(status "$base?$(q '%3cscript%3e' 0 50000 1 1)")" = 200 ]
grep -q '&lt;script&gt;' "$work/body"
! grep -q '<script>' "$work/body"
[ "$(status "$base")" = 200 ]
! grep -q mallory "$work/body"

# Load: 20 concurrent clients, 1000 submissions, every fifth one forged.
seq 1 1000 | while read -r i; do
  if [ $((i % 5)) -eq 0 ]; then
    echo "forged $base?$(q "f$i" 0 $((20000 + i)) 3 1 --forge)"
  else
    echo "valid $base?$(q "p$i" 0 $((20000 + i)) 3 1)"
  fi
done > "$work/load"
xargs -P 20 -L 1 sh -c 'code=$(curl -s -o /dev/null -w "%{http_code}" "$1"); echo "$0 $code"' < "$work/load" > "$work/results"
valid_ok=$(grep -c '^valid 200$' "$work/results" || true)
forged_refused=$(grep -c '^forged 400$' "$work/results" || true)
echo "valid stored: $valid_ok/800, forged refused: $forged_refused/200"
[ "$valid_ok" = 800 ] && [ "$forged_refused" = 200 ]
rows="$(sqlite3 "$work/ranking.db" 'pragma integrity_check') $(sqlite3 "$work/ranking.db" "select count(*) from entries where cast(name as text) like 'p%'") $(sqlite3 "$work/ranking.db" "select count(*) from entries where cast(name as text) like 'f%'")"
echo "database: $rows"
[ "$rows" = "ok 800 0" ]
echo "ranking server end to end: ok"
