#!/usr/bin/env bash
# The replay viewer (dist/web, made by scripts/build-web) served by a private
# lighttpd beside the ranking server, with a proven entry on the ranking, and
# driven in headless chromium by viewer_test.py.
set -euo pipefail
server_dir="$VX_BUILD_DIR/server"
SERVER_DIR=$server_dir GAME_DIR=$VX_GAME_DIR source "$VX_SOURCE_DIR/server/lighttpd-local.sh"
q() { "$server_dir/vx-ranking-query" "$work/ranking.ini" "$@"; }
fail() { echo "$*" >&2; exit 1; }

[ -f "$VX_SOURCE_DIR/dist/web/watch.html" ] || fail "no viewer in dist/web: run scripts/build-web"
cp -r "$VX_SOURCE_DIR/dist/web/." "$work/www/ranking/"
mkdir -p "$work/www/replays"
cp "$VX_SOURCE_DIR"/tests/fixtures/*.rpy "$work/www/replays/"
head -c 100 /dev/zero > "$work/www/replays/not-a-replay.rpy"

# The page, its script and the program with their types; the server reads its
# configuration again on SIGUSR1.
cat >> "$work/lighttpd.conf" <<'CONF'
mimetype.assign = (".html" => "text/html; charset=utf-8", ".js" => "text/javascript",
  ".css" => "text/css", ".wasm" => "application/wasm", ".json" => "application/json",
  ".gz" => "application/gzip", ".rpy" => "application/octet-stream")
CONF
kill -USR1 "$(cat "$work/lighttpd.pid")"
for _ in $(seq 100); do
  curl -s -o /dev/null -w '%{content_type}' "http://127.0.0.1:$port/ranking/watch.html" | grep -q text/html \
    && break
  sleep 0.05
done

# A proven entry: the golden replay that plays its score.
curl -s -o /dev/null "$base?$(q fan 0 513863 104 14)"
code=$(curl -s -o /dev/null -w '%{http_code}' -F name=fan \
  -F "replay=@$VX_SOURCE_DIR/tests/fixtures/overheat-fever.rpy" "$base")
[ "$code" = 303 ] || fail "the proof was refused ($code)"
# Its "watch" as the ranking page links it, for a ranking page without it.
replay=$(python3 -c 'import urllib.parse; print(urllib.parse.quote("vx_ranking.cgi?replay=fan", safe=""))')
printf '<!DOCTYPE html><title>row</title><table><tr><td>fan</td><td><a class="watch" href="ranking/watch.html?replay=%s">watch</a></td></tr></table>\n' \
  "$replay" > "$work/www/watch-row.html"

/usr/bin/python3 "$VX_SOURCE_DIR/tests/web/viewer_test.py" "http://127.0.0.1:$port/ranking" \
  "http://127.0.0.1:$port/replays" "$base" "$VX_GAME_DIR/vx-replay" "$VX_SOURCE_DIR/tests/fixtures" \
  "$VX_BUILD_DIR/tests/web/screenshots"
