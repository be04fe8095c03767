#!/usr/bin/env bash
# kill -9 of the resident ranking processes while 20 clients submit: every
# submission that was answered 200 is in the database afterwards with its
# score, and the database is whole. lighttpd starts the killed processes again.
set -euo pipefail
server_dir="$VX_BUILD_DIR/server"
SERVER_DIR=$server_dir source "$VX_SOURCE_DIR/server/lighttpd-local.sh"
q() { "$server_dir/vx-ranking-query" "$work/ranking.ini" "$@"; }
sql() {
  if [ "$STORE" = postgres ]; then psql "$database" -Atqc "$1"; else sqlite3 "$work/ranking.db" "$1"; fi
}
echo "mode $MODE, store $STORE"
curl -s -o /dev/null "$base"
lighttpd_pid=$(cat "$work/lighttpd.pid")

seq 1 3000 | while read -r i; do echo "k$i $((20000 + i)) $base?$(q "k$i" 0 $((20000 + i)) 3 1)"; done > "$work/load"
xargs -P 20 -L 1 sh -c 'code=$(curl -s -o /dev/null -w "%{http_code}" "$2"); echo "$0 $1 $code"' \
  < "$work/load" > "$work/results" &
load=$!
kills=0
while kill -0 "$load" 2>/dev/null; do
  sleep 0.$((RANDOM % 3 + 1))
  # The ranking processes are lighttpd's children; one of them dies each time.
  victim=$(ps -o pid= --ppid "$lighttpd_pid" | shuf -n 1 | tr -d ' ' || true)
  if [ -n "$victim" ]; then kill -9 "$victim" 2>/dev/null && kills=$((kills + 1)) || true; fi
done
wait "$load" || true
acked=$(grep -c ' 200$' "$work/results" || true)
echo "kills: $kills, answered 200: $acked of 3000, others: $(grep -vc ' 200$' "$work/results" || true)"
[ "$kills" -ge 5 ] || { echo "too few kills to mean anything" >&2; exit 1; }
[ "$acked" -ge 1000 ] || { echo "too few submissions got through" >&2; cat "$work/error.log" >&2; exit 1; }
if [ "$STORE" = sqlite ]; then
  [ "$(sql 'pragma integrity_check')" = ok ] || { echo "the database is damaged" >&2; exit 1; }
fi
sql "select name || ' ' || score from ranking" | sort > "$work/stored"
grep ' 200$' "$work/results" | cut -d' ' -f1,2 | sort > "$work/acked"
lost=$(comm -23 "$work/acked" "$work/stored" | wc -l)
echo "acknowledged but lost: $lost"
[ "$lost" = 0 ] || { comm -23 "$work/acked" "$work/stored" | head >&2; exit 1; }
# Still answering after the last kill.
for _ in $(seq 50); do [ "$(curl -s -o /dev/null -w '%{http_code}' "$base")" = 200 ] && break; sleep 0.1; done
[ "$(curl -s -o /dev/null -w '%{http_code}' "$base")" = 200 ]
echo "kill -9 during load ($STORE): ok"
