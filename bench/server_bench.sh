#!/usr/bin/env bash
# The ranking server behind lighttpd on this machine: submissions per second,
# p50 and p99 with 50 concurrent clients (wrk) for CGI over SQLite, FastCGI
# over SQLite and FastCGI over PostgreSQL; then the page at a million names.
# Usage: server_bench.sh BUILD_DIR [SECONDS]  (process counts: VX_BENCH_SQLITE_PROCS,
# VX_BENCH_POSTGRES_PROCS)
set -euo pipefail
build=$1
seconds=${2:-10}
src=$(cd "$(dirname "$0")/.." && pwd)
server_dir="$build/server"
# Resident processes: SQLite has one writer at a time, so a few processes
# queue better in lighttpd than many do at the database's lock; PostgreSQL
# takes writers side by side.
sqlite_procs=${VX_BENCH_SQLITE_PROCS:-4}
postgres_procs=${VX_BENCH_POSTGRES_PROCS:-16}

# One configuration in a subshell of its own, so its lighttpd and cluster end with it.
submissions() {
  local mode=$1 store=$2 procs=$3 label=$4 goal=$5
  (
    export MODE=$mode STORE=$store PROCS=$procs SERVER_DIR=$server_dir
    source "$src/server/lighttpd-local.sh"
    curl -s -o /dev/null "$base"
    "$server_dir/vx-ranking-query" "$work/ranking.ini" --many b 400000 > "$work/queries"
    out=$(VX_BENCH_QUERIES="$work/queries" VX_BENCH_PATH=/ranking/vx_ranking.cgi \
      wrk -t 4 -c 50 -d "${seconds}s" --timeout 10s -s "$src/bench/server_submit.lua" "http://127.0.0.1:$port" \
      | grep '^RESULT')
    read -r _ count rate p50 p99 bad broken <<< "$out"
    [ "$mode" = fastcgi ] && label="$label, $procs processes"
    printf 'BENCH ranking %s submissions (50 clients, %s s) | %.0f /s, p50 %s ms, p99 %s ms (%s not 2xx, %s errors) | goal: %s\n' \
      "$label" "$seconds" "$rate" "$p50" "$p99" "$bad" "$broken" "$goal"
  )
}

# Pages at a million names: the first page, a deep one, a search and the proven list.
million() {
  local store=$1
  (
    export MODE=fastcgi STORE=$store PROCS=2 SERVER_DIR=$server_dir
    source "$src/server/lighttpd-local.sh"
    curl -s -o /dev/null "$base"
    fill="INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted, proven)"
    if [ "$store" = postgres ]; then
      psql "$database" -qc "$fill SELECT 'm' || x, (random() * 99999999999)::bigint, 3, 1, ' 25/03/24', x,
        CASE WHEN x % 1000 = 0 THEN 1 ELSE 0 END FROM generate_series(1, 1000000) AS x;"
      psql "$database" -qc "VACUUM ANALYZE ranking;"
    else
      sqlite3 "$work/ranking.db" "$fill WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000)
        SELECT 'm' || x, abs(random()) % 99999999999, 3, 1, ' 25/03/24', x, x % 1000 = 0 FROM c; ANALYZE;"
    fi
    for what in "first page||< 20 ms" "page 5000|page=5000|none set" "name search|search=m12345|none set" \
                "proven list|proven=1|none set" "submission|SUBMIT|none set"; do
      IFS='|' read -r label query goal <<< "$what"
      if [ "$query" = SUBMIT ]; then
        "$server_dir/vx-ranking-query" "$work/ranking.ini" --many s 2000 > "$work/queries"
      else
        echo "$query" > "$work/queries"
      fi
      out=$(VX_BENCH_QUERIES="$work/queries" VX_BENCH_PATH=/ranking/vx_ranking.cgi \
        wrk -t 1 -c 1 -d 3s --timeout 10s -s "$src/bench/server_submit.lua" "http://127.0.0.1:$port" | grep '^RESULT')
      read -r _ count rate p50 p99 bad broken <<< "$out"
      printf 'BENCH ranking %s at a million names, FastCGI+%s (1 client) | p50 %s ms, p99 %s ms (%s not 2xx) | goal: %s\n' \
        "$label" "$store" "$p50" "$p99" "$bad" "$goal"
    done
  )
}

submissions cgi sqlite 0 "CGI+SQLite" "none set"
submissions fastcgi sqlite "$sqlite_procs" "FastCGI+SQLite" ">= 3000/s, p99 < 50 ms"
submissions fastcgi postgres "$postgres_procs" "FastCGI+PostgreSQL" ">= 3000/s, p99 < 50 ms"
million sqlite
million postgres
