#!/usr/bin/env bash
# The ranking server behind a real lighttpd on 127.0.0.1, as MODE (cgi or
# fastcgi) over STORE (sqlite or postgres): the tool's address is stored and
# shown, forged ones are refused, the settings are not served, a replay
# proves its entry, and 20 concurrent clients lose nothing.
set -euo pipefail
server_dir="$VX_BUILD_DIR/server"
SERVER_DIR=$server_dir GAME_DIR=$VX_GAME_DIR source "$VX_SOURCE_DIR/server/lighttpd-local.sh"
q() { "$server_dir/vx-ranking-query" "$work/ranking.ini" "$@"; }
status() { curl -s -o "$work/body" -w '%{http_code}' "$@"; }
sql() {
  if [ "$STORE" = postgres ]; then psql "$database" -Atqc "$1"; else sqlite3 "$work/ranking.db" "$1"; fi
}
fail() { echo "$*" >&2; cat "$work/body" >&2 2>/dev/null; exit 1; }
echo "mode $MODE, store $STORE"

# Plain page, then the tool's address: stored and marked.
[ "$(status "$base")" = 200 ] || fail "plain page"
[ "$(status "$base?$(q alice 0 123456 42 7)")" = 200 ] || fail "submission"
grep -q '<tr class="mark" id="you"><td>1</td><td class="name">alice</td><td>00000123456</td>' "$work/body" \
  || fail "no marked row"

# The settings are nowhere under the document root.
for path in ranking/vx_ranking.conf ranking/ranking.conf ranking.conf; do
  [ "$(status "http://127.0.0.1:$port/$path")" = 404 ] || fail "$path is served"
done

# Forged and malformed submissions: 400 with a reason, nothing stored.
[ "$(status "$base?$(q mallory 0 999999 42 7 --forge)")" = 400 ] || fail "forgery taken"
grep -q 'refused: check value v3' "$work/body" || fail "no reason"
[ "$(status "$base?v4=x")" = 400 ] || fail "short query taken"
[ "$(status "$base?$(q "$(printf 'ab\xe2\x80\xaecd')" 0 50000 1 1)")" = 400 ] || fail "override taken"
grep -q 'bidirectional' "$work/body" || fail "no reason for the override"
[ "$(status "$base?$(q '<script>' 0 50000 1 1)")" = 200 ] || fail "markup name"
grep -q '&lt;script&gt;' "$work/body" && ! grep -q '<script>' "$work/body" || fail "markup not escaped"
[ "$(status "$base")" = 200 ] && ! grep -q mallory "$work/body" || fail "forgery shown"

# A golden replay proves the entry it plays; the page marks it and serves it back.
replay="$VX_SOURCE_DIR/tests/fixtures/overheat-fever.rpy"
[ "$(status "$base?$(q fan 0 513863 104 14)")" = 200 ] || fail "fan"
[ "$(status -L -F name=alice -F "replay=@$replay" "$base")" = 400 ] || fail "replay of another entry taken"
grep -q 'the replay plays score 00000513863' "$work/body" || fail "no reason for the wrong replay"
[ "$(status -L -F name=fan -F "replay=@$replay" "$base")" = 200 ] || fail "proof refused"
grep -q '<td class="name">fan</td><td>00000513863</td><td>104</td><td>14</td><td> 25/03/24</td><td><a class="proven"' \
  "$work/body" || fail "no proven mark"
[ "$(status "$base?proven=1")" = 200 ] && grep -q '>fan<' "$work/body" && ! grep -q '>alice<' "$work/body" \
  || fail "proven list"
curl -s -o "$work/back.rpy" "$base?replay=fan"
cmp -s "$work/back.rpy" "$replay" || fail "the kept replay differs"
# The other golden replays prove theirs too (the server's checker decodes no
# pictures, and plays exactly as vx-replay does).
for golden in "ball-lost 210 3 0" "overheat 1 3 0"; do
  read -r file score chain ac <<< "$golden"
  [ "$(status "$base?$(q "g-$file" 0 "$score" "$chain" "$ac")")" = 200 ] || fail "g-$file"
  [ "$(status -L -F "name=g-$file" -F "replay=@$VX_SOURCE_DIR/tests/fixtures/$file.rpy" "$base")" = 200 ] \
    || fail "$file.rpy does not prove its entry"
done
head -c 200000 /dev/zero > "$work/big.rpy"
[ "$(status -L -F name=fan -F "replay=@$work/big.rpy" "$base")" = 413 ] || fail "oversized upload"

# Load: 20 concurrent clients, 1000 submissions, every fifth one forged.
# A valid one is answered 200 and stored, or, when the database stays locked
# past its wait (a machine whose disk is slow to flush), 503 and not stored;
# a forged one 400. Nothing else, and no answer that says otherwise.
seq 1 1000 | while read -r i; do
  if [ $((i % 5)) -eq 0 ]; then
    echo "forged lf$i $base?$(q "lf$i" 0 $((20000 + i)) 3 1 --forge)"
  else
    echo "valid lp$i $base?$(q "lp$i" 0 $((20000 + i)) 3 1)"
  fi
done > "$work/load"
xargs -P 20 -L 1 sh -c 'code=$(curl -s -o /dev/null -w "%{http_code}" "$2"); echo "$0 $1 $code"' \
  < "$work/load" > "$work/results"
answers() { awk -v kind="$1" -v code="$2" '$1 == kind && $3 == code' "$work/results" | wc -l; }
valid_ok=$(answers valid 200) busy=$(answers valid 503) forged_refused=$(answers forged 400)
echo "valid stored: $valid_ok/800, database busy: $busy, forged refused: $forged_refused/200"
awk '{ print "  answers: " $1 " " $3 }' "$work/results" | sort | uniq -c
[ $((valid_ok + busy)) = 800 ] && [ "$forged_refused" = 200 ] || fail "load: other answers"
# At least a quarter get through at once, even while the disk is busy.
[ "$valid_ok" -ge 200 ] || fail "load: only $valid_ok of 800 stored at once"
rows="$(sql "select count(*) from ranking where name like 'lp%'") $(sql "select count(*) from ranking where name like 'lf%'")"
echo "database: $rows"
[ "$rows" = "$valid_ok 0" ] || fail "database rows: $rows, answered 200: $valid_ok"
# The ones told the database was busy are taken when sent again, one by one.
awk '$1 == "valid" && $3 == 503 { print $2 }' "$work/results" | while read -r name; do
  grep -m1 " $name " "$work/load" | cut -d' ' -f3
done | xargs -r -L 1 sh -c '[ "$(curl -s -o /dev/null -w "%{http_code}" "$0")" = 200 ]' \
  || fail "a submission sent again after 503 was not taken"
[ "$(sql "select count(*) from ranking where name like 'lp%'")" = 800 ] || fail "not all 800 stored"
[ "$(status "$base?page=8")" = 200 ] && grep -q '<tr><td>701</td>' "$work/body" || fail "page 8"
echo "ranking server end to end ($MODE, $STORE): ok"
