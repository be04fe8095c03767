#!/usr/bin/env bash
# The real pelmora under Xvfb: Return on "送信", Return (Yes) on the question.
# The name is registered and the address reaches xdg-open as one argument.
set -euo pipefail
source "$(dirname "$0")/pelmora_e2e_lib.sh"
"$VX_BUILD_DIR/tests/tool/write_test_ranking"
printf '[CONFIG]\nSOUND=0\n' > config.ini
expected="http://localhost:8080/ranking/vx_ranking.cgi?v4=$login&v6=104729&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=7&v3=4783"

./pelmora 2> pelmora.err &
pid=$!
dialog=$(find_window "ランキング送信")
sleep 0.5
import -window root "$VX_BUILD_DIR/tests/tool/pelmora_dialog.png"
press_return "$dialog"
question=$(find_window "" "$dialog")
sleep 0.3
import -window root "$VX_BUILD_DIR/tests/tool/pelmora_question.png"
press_return "$question"
expect_exit 0

grep -qx "NAME=$login" config.ini || { echo "config.ini:" >&2; cat config.ini >&2; exit 1; }
grep -qx "SOUND=0" config.ini || { echo "config.ini lost SOUND" >&2; exit 1; }
for _ in $(seq 50); do [ -f opened.txt ] && break; sleep 0.1; done
[ -f opened.txt ] || { echo "xdg-open was not started" >&2; exit 1; }
[ "$(sed -n 1p opened.txt)" = 1 ] || { echo "xdg-open got $(sed -n 1p opened.txt) arguments" >&2; exit 1; }
got=$(sed -n 2p opened.txt)
[ "$got" = "$expected" ] || { printf 'opened   %s\nexpected %s\n' "$got" "$expected" >&2; exit 1; }
echo "ok: $got"
