#!/usr/bin/env bash
# The address the real pelmora opens, fetched from the real server: the
# entry is stored and shown marked on the page.
set -euo pipefail
SERVER_DIR="$VX_BUILD_DIR/server" source "$VX_SOURCE_DIR/server/lighttpd-local.sh"
source "$VX_SOURCE_DIR/tests/e2e/e2e_lib.sh"
game="$work/game"
mkdir -p "$game" "$work/bin"
cp -r "$VX_GAME_DIR"/. "$game/"
sed "s/^HOST=.*/HOST=127.0.0.1:$port/" "$work/ranking.ini" > "$game/data/ranking.ini"
cat > "$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" > "$work/opened.tmp" && mv "$work/opened.tmp" "$work/opened.txt"
OPENER
chmod +x "$work/bin/xdg-open"
cd "$game"
"$VX_BUILD_DIR/tests/tool/write_test_ranking"
printf '[CONFIG]\nNAME=tomvela_fan\n' > config.ini
PATH="$work/bin:$PATH" ./pelmora 2> "$work/pelmora.err" &
pid=$!
dialog=$(wait_window '^ランキング送信$')
press_in "$dialog" Return
question=
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --class pelmora 2>/dev/null); do
    [ "$w" != "$dialog" ] && [ -z "$(xdotool getwindowname "$w")" ] && question=$w
  done
  [ -n "$question" ] && break
  sleep 0.1
done
[ -n "$question" ] || { cat "$work/pelmora.err" >&2; echo "no question after sending" >&2; exit 1; }
press_in "$question" Return
wait "$pid"
address=$(cat "$work/opened.txt")
case "$address" in "$base?v4=tomvela_fan&v6="*) ;; *) echo "unexpected address: $address" >&2; exit 1 ;; esac
code=$(curl -s -o "$work/page.html" -w '%{http_code}' "$address")
[ "$code" = 200 ] || { cat "$work/page.html" >&2; exit 1; }
grep -q '<tr class="mark" id="you"><td>1</td><td class="name">tomvela_fan</td><td>00000123456</td><td>42</td><td>7</td><td> 25/03/24</td>' "$work/page.html" \
  || { cat "$work/page.html" >&2; exit 1; }
echo "pelmora to server: ok ($address)"
