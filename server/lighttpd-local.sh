# Sourced by the server's end-to-end test and benchmark: serves the ranking
# CGI from SERVER_DIR through a private lighttpd on 127.0.0.1. Sets $work (a
# temporary folder, removed at exit), $port and $base (the ranking address);
# the check constants are in $work/ranking.ini.
work=$(mktemp -d)
trap 'kill $(cat "$work/lighttpd.pid" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/www/ranking"
cp "$SERVER_DIR/vx_ranking.cgi" "$work/www/ranking/"
printf '[RANKING]\nHOST=127.0.0.1\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > "$work/ranking.ini"
printf '[SERVER]\nDATABASE=%s\nSETTINGS=%s\n' "$work/ranking.db" "$work/ranking.ini" \
  > "$work/www/ranking/vx_ranking.conf"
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
cgi.assign = (".cgi" => "")
CONF
  lighttpd -f "$work/lighttpd.conf" 2>/dev/null && break
done
for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/" >/dev/null 2>&1 && break; sleep 0.05; done
base="http://127.0.0.1:$port/ranking/vx_ranking.cgi"
