#!/usr/bin/env bash
# The ranking server behind a real lighttpd with mod_cgi on 127.0.0.1: the
# tool's address is accepted and shown, forged ones are refused, and 20
# concurrent clients lose nothing.
set -euo pipefail
server_dir="$VX_BUILD_DIR/server"
SERVER_DIR=$server_dir source "$VX_SOURCE_DIR/server/lighttpd-local.sh"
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
