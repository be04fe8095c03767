#!/usr/bin/env bash
# The ranking server behind lighttpd + FastCGI on this machine, for each store
# (SQLite, PostgreSQL):
#  - at 10,000, 100,000 and 1,000,000 names (1 in 1000 proven), one client
#    (wrk, 1 connection, SECONDS each, >= 50 requests): p50 and p99 of a new
#    low-score submission, an improved entry, the page in the middle, a
#    name search that hits and one that misses, and the proven list;
#  - 50 connections of new submissions (wrk) at each size;
#  - submissions per second with 4, 8 and 16 FastCGI processes (10,000 names);
#  - the same 50 connections through plain CGI (SQLite, 10,000 names);
#  - the time vx-ranking-admin takes to import 1,000,000 lines.
# Usage: server_bench.sh BUILD_DIR [SECONDS] (a release build: bench/run makes one)
set -euo pipefail
build=$1
seconds=${2:-3}
src=$(cd "$(dirname "$0")/.." && pwd)
server_dir="$build/server"
sizes=${VX_BENCH_SIZES:-"10000 100000 1000000"}

# wrk with the submission script; prints "p50 p99 rate count bad".
measure() {
  local queries=$1 connections=$2 threads=$3
  local out
  out=$(VX_BENCH_QUERIES="$queries" VX_BENCH_PATH=/ranking/vx_ranking.cgi \
    wrk -t "$threads" -c "$connections" -d "${seconds}s" --timeout 10s -s "$src/bench/server_submit.lua" \
    "http://127.0.0.1:$port" | grep '^RESULT')
  read -r _ count rate p50 p99 bad broken <<< "$out"
  echo "$p50 $p99 $rate $count $((bad + broken))"
}

# Grows the store to $1 names m<x> (x from the present size on), scores
# spread over the whole range, 1 in 1000 proven, in one statement.
grow() {
  local from=$1 to=$2
  local fill="INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted, proven)
    SELECT 'm' || x, (CAST(x AS BIGINT) * 7919 * 104729) % 99999999999, 3, 1, ' 25/03/24', x,
    CASE WHEN x % 1000 = 0 THEN 1 ELSE 0 END FROM"
  if [ "$STORE" = postgres ]; then
    psql "$database" -qc "BEGIN; SET LOCAL vx.bulk = 'on'; $fill generate_series($from, $to - 1) AS x;
      SELECT rank_fold(); COMMIT;" > /dev/null
    psql "$database" -qc "VACUUM ANALYZE ranking" -c "VACUUM ANALYZE rank_counts" -c "VACUUM rank_deltas" > /dev/null
  else
    sqlite3 "$work/ranking.db" "PRAGMA busy_timeout = 10000; WITH RECURSIVE c(x) AS (SELECT $from UNION ALL
      SELECT x + 1 FROM c WHERE x < $to - 1) $fill c;" > /dev/null
    # The bulk fill's write-ahead log folded into the file now, as the
    # PostgreSQL fill is vacuumed: the first requests measured would fold it.
    sqlite3 "$work/ranking.db" "PRAGMA busy_timeout = 10000; PRAGMA wal_checkpoint(TRUNCATE);" > /dev/null
  fi
}

# One store: the table of sizes, then the process counts.
store_run() {
  local store=$1
  (
    export MODE=fastcgi STORE=$store PROCS=4 SERVER_DIR=$server_dir GAME_DIR=
    source "$src/server/lighttpd-local.sh"
    curl -s -o /dev/null "$base"
    q() { "$server_dir/vx-ranking-query" "$work/ranking.ini" "$@"; }
    have=0
    for size in $sizes; do
      grow "$have" "$size"
      have=$size
      # Names that improve: u1.. stored with score 1 first.
      q --many "u$size-" 3000 > "$work/improve"
      if [ "$store" = postgres ]; then
        psql "$database" -qc "INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted)
          SELECT 'u$size-' || x, 1, 3, 1, ' 25/03/24', x FROM generate_series(1, 3000) AS x; SELECT rank_fold();" \
          -c "VACUUM rank_deltas" > /dev/null
      else
        sqlite3 "$work/ranking.db" "PRAGMA busy_timeout = 10000; WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL
          SELECT x + 1 FROM c WHERE x < 3000) INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted)
          SELECT 'u$size-' || x, 1, 3, 1, ' 25/03/24', x FROM c; PRAGMA wal_checkpoint(TRUNCATE);" > /dev/null
      fi
      # New low scores: names never seen, scores 20001 up (near the bottom).
      q --many "n$size-" 20000 > "$work/new"
      echo "page=$(( size / 200 ))" > "$work/middle"
      echo "search=m12345" > "$work/hit"
      echo "search=zzzq" > "$work/miss"
      echo "proven=1" > "$work/proven"
      for what in new improve middle hit miss proven; do
        read -r p50 p99 _ count bad <<< "$(measure "$work/$what" 1 1)"
        echo "ROW $store $size $what $p50 $p99 $count $bad"
      done
      q --many "c$size-" 400000 > "$work/many"
      read -r p50 p99 rate count bad <<< "$(measure "$work/many" 50 4)"
      echo "ROW $store $size fifty $p50 $p99 $rate $bad"
    done
  )
}

# Submissions per second of 50 connections with PROCS processes (10,000 names).
procs_run() {
  local store=$1 mode=$2 procs=$3
  (
    export MODE=$mode STORE=$store PROCS=$procs SERVER_DIR=$server_dir GAME_DIR=
    source "$src/server/lighttpd-local.sh"
    curl -s -o /dev/null "$base"
    STORE=$store grow 0 10000
    "$server_dir/vx-ranking-query" "$work/ranking.ini" --many w 400000 > "$work/many"
    read -r p50 p99 rate count bad <<< "$(measure "$work/many" 50 4)"
    echo "PROCS $store $mode $procs $rate $p50 $p99 $bad"
  )
}

import_run() {
  local work
  work=$(mktemp -d /tmp/vximport.XXXXXX)
  printf '[RANKING]\nHOST=127.0.0.1\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > "$work/ranking.ini"
  printf '[SERVER]\nDATABASE=sqlite:%s\nSETTINGS=%s\n' "$work/ranking.db" "$work/ranking.ini" > "$work/ranking.conf"
  awk 'BEGIN { for (x = 0; x < 1000000; x++) printf "m%d\t%.0f\t3\t1\t25/03/24\n", x, (x * 7919 * 104729) % 99999999999 }' \
    > "$work/lines"
  local start end
  start=$(date +%s.%N)
  VX_RANKING_CONFIG=$work/ranking.conf "$server_dir/vx-ranking-admin" import "$work/lines" > /dev/null
  end=$(date +%s.%N)
  echo "IMPORT sqlite $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
  rm -rf "$work"
}

stores=${VX_BENCH_STORES:-"sqlite postgres"}
{
  echo "machine: $(nproc) cores, $(uptime)"
  for store in $stores; do store_run "$store"; done
  for store in $stores; do
    for procs in 4 8 16; do procs_run "$store" fastcgi "$procs"; done
  done
  if [[ $stores == *sqlite* ]]; then
    procs_run sqlite cgi 0
    import_run
  fi
  echo "machine after: $(uptime)"
} | tee "${VX_BENCH_RAW:-/dev/null}" | awk '
  # The lines bench/run reads: BENCH what | value unit | goal: ...
  $1 == "ROW" && $4 != "fifty" {
    goal = ($4 == "hit" || $4 == "miss" || $4 == "proven") ? "<= 20 ms at 1M, <= 3x the 10,000 figure" : "<= 10 ms at 1M, <= 3x the 10,000 figure"
    printf "BENCH ranking %s %s at %d names p50 | %s ms | goal: none set\n", $2, $4, $3, $5
    printf "BENCH ranking %s %s at %d names p99 | %s ms | goal: %s\n", $2, $4, $3, $6, goal
  }
  $1 == "ROW" && $4 == "fifty" {
    printf "BENCH ranking %s 50 clients of new submissions at %d names | %.0f /s | goal: at 1M >= 0.7x the 10,000 rate\n", $2, $3, $7
  }
  $1 == "PROCS" { printf "BENCH ranking %s %s %s processes, 50 clients | %.0f /s | goal: FastCGI >= 3x CGI\n", $2, $3, $4, $5 }
  $1 == "IMPORT" { printf "BENCH ranking import of 1,000,000 lines into %s | %s s | goal: < 60 s\n", $2, $3 }
  $1 ~ /^machine/ { print }
'

