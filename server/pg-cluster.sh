#!/usr/bin/env bash
# A private PostgreSQL cluster for the server's tests and benchmark.
#   pg-cluster.sh start DIR   initdb into DIR/data, start it with its socket in
#                             DIR (no TCP), create the database "ranking" and
#                             print its connection string
#   pg-cluster.sh stop DIR    stop that cluster (pg_ctl stop by its pid file)
# initdb refuses root, so as root the cluster belongs to the postgres user
# (or nobody) and DIR is handed to that user.
set -euo pipefail
cmd=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "pg-cluster.sh: PostgreSQL is not installed (scripts/install-deps --test)" >&2; exit 1; }
owner=
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id -u postgres >/dev/null 2>&1 || owner=nobody
fi
as_owner() { if [ -n "$owner" ]; then runuser -u "$owner" -- "$@"; else "$@"; fi; }
case $cmd in
start)
  mkdir -p "$dir"
  [ -n "$owner" ] && chown "$owner" "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U ranking -E UTF8 --locale=C -A trust > "$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  # Only a socket in DIR: the port number just names it, so any will do.
  port=$(( 20000 + RANDOM % 20000 ))
  echo "$port" > "$dir/port"
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses= -c max_connections=200 -c fsync=on" start > /dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bin/createdb" -h "$dir" -p "$port" -U ranking ranking
  echo "host=$dir port=$port dbname=ranking user=ranking"
  ;;
stop)
  [ -f "$dir/data/postmaster.pid" ] || exit 0
  as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop > /dev/null
  ;;
*)
  echo "usage: pg-cluster.sh start|stop DIR" >&2
  exit 2
  ;;
esac
