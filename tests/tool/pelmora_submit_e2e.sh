#!/usr/bin/env bash
# The real pelmora under Xvfb: Return on "送信", Return (Yes) on the question.
# The name is registered and the address reaches xdg-open as one argument.
set -euo pipefail
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$VX_GAME_DIR"/. "$work/"
cd "$work"
if [ ! -f data/ranking.ini ]; then
  mkdir -p data
  printf '[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > data/ranking.ini
fi
"$VX_BUILD_DIR/tests/tool/write_test_ranking"
printf '[CONFIG]\nSOUND=0\n' > config.ini

# A stand-in browser opener that records how it was called.
mkdir bin
cat > bin/xdg-open <<'OPENER'
#!/bin/sh
printf '%s\n' "$#" "$1" > "$OPENED_RECORD.tmp" && mv "$OPENED_RECORD.tmp" "$OPENED_RECORD"
OPENER
chmod +x bin/xdg-open
export PATH="$work/bin:$PATH" OPENED_RECORD="$work/opened.txt"

login=$(id -un)
expected="http://localhost:8080/ranking/vx_ranking.cgi?v4=$login&v6=104729&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=7&v3=4783"

# Visible pelmora windows other than the ones given.
find_window() {
  local title=$1; shift
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --class pelmora 2>/dev/null); do
      [ "$(xdotool getwindowname "$w")" = "$title" ] || continue
      case " $* " in *" $w "*) continue ;; esac
      echo "$w"; return 0
    done
    sleep 0.1
  done
  echo "no window titled '$title'" >&2; return 1
}

./pelmora 2> pelmora.err &
pid=$!
dialog=$(find_window "ランキング送信")
sleep 0.5
import -window root "$VX_BUILD_DIR/tests/tool/pelmora_dialog.png"
xdotool windowfocus --sync "$dialog"
xdotool key Return

question=$(find_window "" "$dialog")
sleep 0.3
import -window root "$VX_BUILD_DIR/tests/tool/pelmora_question.png"
xdotool windowfocus --sync "$question"
xdotool key Return

rc=0
wait "$pid" || rc=$?
pid=
cat pelmora.err >&2
[ "$rc" -eq 0 ] || { echo "pelmora ended with $rc" >&2; exit 1; }

grep -qx "NAME=$login" config.ini || { echo "config.ini:" >&2; cat config.ini >&2; exit 1; }
grep -qx "SOUND=0" config.ini || { echo "config.ini lost SOUND" >&2; exit 1; }

for _ in $(seq 50); do [ -f opened.txt ] && break; sleep 0.1; done
[ -f opened.txt ] || { echo "xdg-open was not started" >&2; exit 1; }
[ "$(sed -n 1p opened.txt)" = 1 ] || { echo "xdg-open got $(sed -n 1p opened.txt) arguments" >&2; exit 1; }
got=$(sed -n 2p opened.txt)
[ "$got" = "$expected" ] || { printf 'opened   %s\nexpected %s\n' "$got" "$expected" >&2; exit 1; }
echo "ok: $got"
