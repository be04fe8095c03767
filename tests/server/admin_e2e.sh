#!/usr/bin/env bash
# vx-ranking-admin over a store of STORE (sqlite or postgres): a file is
# imported whole or not at all, export gives back what was imported (a name
# keeping its best line), and check tells a sound store from a damaged one.
set -euo pipefail
admin="$VX_BUILD_DIR/server/vx-ranking-admin"
work=$(mktemp -d /tmp/vxadmin.XXXXXX)
chmod 711 "$work"
pg="$VX_SOURCE_DIR/server/pg-cluster.sh"
stop() {
  [ "$STORE" = postgres ] && "$pg" stop "$work/pg" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
printf '[RANKING]\nHOST=127.0.0.1\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > "$work/ranking.ini"
if [ "$STORE" = postgres ]; then database=$("$pg" start "$work/pg"); else database="sqlite:$work/ranking.db"; fi
printf '[SERVER]\nDATABASE=%s\nSETTINGS=%s\nRUN_FOLDER=%s\n' "$database" "$work/ranking.ini" "$work/run" > "$work/ranking.conf"
export VX_RANKING_CONFIG=$work/ranking.conf
tab=$'\t'

# A name keeps its best line; an equal score keeps the earlier line.
{
  printf 'ann\t5000\t4\t2\t25/03/24\n'
  printf '太郎\t99999999999\t104\t14\t25/12/31\n'
  printf 'ann\t6000\t5\t3\t25/03/25\n'
  printf 'ben\t6000\t1\t1\t25/03/26\n'
  printf 'ann\t6000\t9\t9\t25/03/27\n'
} > "$work/in.txt"
"$admin" import "$work/in.txt" > "$work/out" || fail "import: $(cat "$work/out")"
grep -q 'imported 5 lines' "$work/out" || fail "import said: $(cat "$work/out")"
"$admin" export "$work/export.txt" > /dev/null || fail "export"
expected="太郎${tab}99999999999${tab}104${tab}14${tab}25/12/31
ann${tab}6000${tab}5${tab}3${tab}25/03/25
ben${tab}6000${tab}1${tab}1${tab}25/03/26"
[ "$(cat "$work/export.txt")" = "$expected" ] || fail "export gave: $(cat "$work/export.txt")"
"$admin" check > "$work/out" || fail "check of a sound store: $(cat "$work/out")"
grep -q 'sound: 3 entries' "$work/out" || fail "check said: $(cat "$work/out")"

# Each bad line refuses the whole file, with its number; nothing of it stays.
while IFS='|' read -r line reason; do
  printf 'new1\t100\t1\t1\t25/01/01\n%b\nnew2\t100\t1\t1\t25/01/01\n' "$line" > "$work/bad.txt"
  if "$admin" import "$work/bad.txt" 2> "$work/err"; then fail "took a bad line: $line"; fi
  grep -q "bad.txt:2: .*$reason.*nothing was imported" "$work/err" || fail "for '$line': $(cat "$work/err")"
done <<'CASES'
new3\t100\t1\t1|five fields
new3\t100\t1\t1\t25/01/01\textra|five fields
\t100\t1\t1\t25/01/01|empty name
a\x01b\t100\t1\t1\t25/01/01|control
\x93\xfa\t100\t1\t1\t25/01/01|UTF-8
new3\t123456789012\t1\t1\t25/01/01|11 digits
new3\t-5\t1\t1\t25/01/01|11 digits
new3\t100\tx\t1\t25/01/01|chain
new3\t100\t1\t1\t25/13/01|yy/mm/dd
CASES
"$admin" export "$work/after.txt" > /dev/null
[ "$(cat "$work/after.txt")" = "$expected" ] || fail "a refused file left: $(cat "$work/after.txt")"
if "$admin" import "$work/missing.txt" 2> "$work/err"; then fail "imported a missing file"; fi
if "$admin" frobnicate 2> /dev/null; then fail "took an unknown command"; fi

# An export read back into an empty store gives the same file.
if [ "$STORE" = sqlite ]; then
  printf '[SERVER]\nDATABASE=sqlite:%s\nSETTINGS=%s\n' "$work/copy.db" "$work/ranking.ini" > "$work/copy.conf"
  VX_RANKING_CONFIG=$work/copy.conf "$admin" import "$work/export.txt" > /dev/null || fail "re-import"
  VX_RANKING_CONFIG=$work/copy.conf "$admin" export "$work/again.txt" > /dev/null
  cmp -s "$work/export.txt" "$work/again.txt" || fail "round trip differs"
  # A store file cut short: check says so, and nothing reads it.
  for i in $(seq 1 400); do printf 'n%s\t%s\t1\t1\t25/01/01\n' "$i" "$((1000 + i))"; done > "$work/many.txt"
  "$admin" import "$work/many.txt" > /dev/null
  size=$(stat -c %s "$work/ranking.db")
  truncate -s $((size - 1)) "$work/ranking.db"
  if "$admin" check > "$work/out" 2>&1; then fail "check passed a damaged store"; fi
  grep -q 'damaged' "$work/out" || fail "check said: $(cat "$work/out")"
fi
echo "vx-ranking-admin over $STORE: passed"
