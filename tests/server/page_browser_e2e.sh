#!/usr/bin/env bash
# The ranking page in headless chromium behind a private lighttpd, its
# pictures beside the program: 256 entries (Japanese names, a 199-byte name,
# one proven by a golden replay), then page_browser_test.py looks at it as a
# player would at 1280 and 390 pixels. Screenshots stay in the build folder.
set -euo pipefail
server_dir="$VX_BUILD_DIR/server"
SERVER_DIR=$server_dir GAME_DIR=$VX_GAME_DIR source "$VX_SOURCE_DIR/server/lighttpd-local.sh"
cp "$server_dir/page-art/vx_title.png" "$server_dir/page-art/vx_icon.png" "$work/www/ranking/"
q() { "$server_dir/vx-ranking-query" "$work/ranking.ini" "$@"; }
fail() { echo "$*" >&2; exit 1; }

# p1..p250 score 20001..20250; five entries above them all.
{
  "$server_dir/vx-ranking-query" "$work/ranking.ini" --many p 250
  q "山田はなこ" 0 900000 50 9
  q "田中はなこ" 0 899000 48 8
  q "$(printf 'W%.0s' $(seq 199))" 0 880000 40 7
  q fan 0 513863 104 14
  q neon 0 600000 60 6
} | sed "s|^|$base?|" | xargs -P 8 -L 1 curl -s -o /dev/null -w '%{http_code}\n' > "$work/codes"
[ "$(sort -u "$work/codes")" = 200 ] || fail "filling the ranking: $(sort "$work/codes" | uniq -c)"

# The player's entry ties p106 and comes after it: rank 151, page 2.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
export TMPDIR="$work"
/usr/bin/python3 "$VX_SOURCE_DIR/tests/server/page_browser_test.py" "$base" "$(q player 0 20106 3 1)" \
  "$VX_SOURCE_DIR/tests/fixtures/overheat-fever.rpy" "$VX_BUILD_DIR/tests/server/page-screenshots"
