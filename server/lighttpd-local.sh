# Sourced by the server's end-to-end tests and benchmark: serves the ranking
# program from SERVER_DIR through a private lighttpd on 127.0.0.1.
#   MODE=cgi|fastcgi      mod_cgi, or mod_fastcgi with PROCS resident processes (default 4)
#   STORE=sqlite|postgres an SQLite file, or a private PostgreSQL cluster
#   GAME_DIR=folder       a game folder (with data/) for checking uploaded replays
# Sets $work (a temporary folder, removed at exit), $port, $base (the ranking
# address) and $database (the DATABASE setting); the check constants are in
# $work/ranking.ini and the server's settings in $work/ranking.conf, outside
# the document root.
export MODE=${MODE:-cgi} STORE=${STORE:-sqlite}
_store=$STORE
_procs=${PROCS:-4}
work=$(mktemp -d /tmp/vxrank.XXXXXX)
_pg_script="$(dirname "${BASH_SOURCE[0]}")/pg-cluster.sh"
_stop_local() {
  kill "$(cat "$work/lighttpd.pid" 2>/dev/null)" 2>/dev/null || true
  [ "$_store" = postgres ] && "$_pg_script" stop "$work/pg" 2>/dev/null
  rm -rf "$work"
}
trap _stop_local EXIT
chmod 711 "$work"  # the cluster's owner reaches its folder inside
mkdir -p "$work/www/ranking" "$work/bin"
cp "$SERVER_DIR/vx_ranking.cgi" "$work/bin/"
printf '[RANKING]\nHOST=127.0.0.1\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > "$work/ranking.ini"
if [ "$STORE" = postgres ]; then
  database=$("$_pg_script" start "$work/pg")
else
  database="sqlite:$work/ranking.db"
fi
printf '[SERVER]\nDATABASE=%s\nSETTINGS=%s\nGAME=%s\nRUN_FOLDER=%s\n' "$database" "$work/ranking.ini" "${GAME_DIR:-}" "$work/run" \
  > "$work/ranking.conf"
if [ "$MODE" = fastcgi ]; then
  handler="server.modules = (\"mod_fastcgi\")
fastcgi.server = (\"/ranking/vx_ranking.cgi\" => ((
  \"socket\" => \"$work/fcgi.sock\",
  \"bin-path\" => \"$work/bin/vx_ranking.cgi\",
  \"min-procs\" => $_procs,
  \"max-procs\" => $_procs,
  \"bin-environment\" => (\"VX_RANKING_CONFIG\" => \"$work/ranking.conf\"),
  \"check-local\" => \"disable\"
)))"
else
  cp "$work/bin/vx_ranking.cgi" "$work/www/ranking/"
  handler="server.modules = (\"mod_cgi\", \"mod_setenv\")
cgi.assign = (\".cgi\" => \"\")
setenv.add-environment = (\"VX_RANKING_CONFIG\" => \"$work/ranking.conf\")"
fi
# A free port: try a few random ones until lighttpd binds.
for _ in $(seq 20); do
  port=$(( 20000 + RANDOM % 20000 ))
  cat > "$work/lighttpd.conf" <<CONF
server.document-root = "$work/www"
server.bind = "127.0.0.1"
server.port = $port
server.pid-file = "$work/lighttpd.pid"
server.errorlog = "$work/error.log"
server.max-connections = 1024
server.max-fds = 4096
server.max-request-size = 200
$handler
CONF
  lighttpd -f "$work/lighttpd.conf" 2>/dev/null && break
done
for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/" >/dev/null 2>&1 && break; sleep 0.05; done
base="http://127.0.0.1:$port/ranking/vx_ranking.cgi"
