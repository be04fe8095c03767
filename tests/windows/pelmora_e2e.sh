#!/usr/bin/env bash
# pelmora.exe under Wine: the first start registers the login name through
# the register-only dialog; with a ranking, 送信 and はい open exactly the
# address the Linux tool opens, handed to the desktop's opener as one
# argument (Wine passes what ShellExecuteW gets on to xdg-open).
set -euo pipefail
source "$VX_SOURCE_DIR/tests/e2e/e2e_lib.sh"
source "$VX_SOURCE_DIR/tests/windows/wine-env.sh"
shots="$VX_BUILD_DIR/tests/windows"
mkdir -p "$shots"
work=$(mktemp -d)
cleanup() {
  wine_stop
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$VX_GAME_DIR" "$work/game"
wine_prefix_copy "$VX_WINE_PREFIX" "$work/prefix"
export HOME=$work/home
mkdir -p "$HOME" "$work/bin"
cat > "$work/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$#" "$1" > "$OPENED_RECORD.tmp" && mv "$OPENED_RECORD.tmp" "$OPENED_RECORD"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" OPENED_RECORD="$work/opened.txt"
wine_prefix_use "$work/prefix"
cd "$work/game"
login=$(id -un)
if [ ! -f data/ranking.ini ]; then
  printf '[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > data/ranking.ini
fi

# A pelmora window titled exactly title that is not one of the others.
pelmora_window() {
  local title=$1; shift
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --classname 'pelmora.exe' 2>/dev/null); do
      [ "$(xdotool getwindowname "$w")" = "$title" ] || continue
      case " $* " in *" $w "*) continue ;; esac
      echo "$w"; return 0
    done
    sleep 0.1
  done
  echo "no pelmora window titled '$title'" >&2; xwininfo -root -tree >&2; return 1
}

expect_exit() {
  local rc=0
  wait "$1" || rc=$?
  [ "$rc" -eq "$2" ] || { cat pelmora.err >&2; echo "pelmora.exe ended with $rc, expected $2" >&2; exit 1; }
}

# 1. First start, no ranking yet: the register-only dialog at once, with
# no box before it.
rm -f config.ini ranking.dat
wine ./pelmora.exe 2> pelmora.err &
pid=$!
dialog=$(pelmora_window 'ランキング送信')
sleep 1
if xwininfo -root -tree | grep -qF '"(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ"'; then
  echo "a box came up with the register dialog" >&2; exit 1
fi
shot windows-pelmora-register >/dev/null
press_in "$dialog" Return
expect_exit "$pid" 0
grep -qx "NAME=$login" config.ini || { echo "no name registered:" >&2; cat config.ini >&2; exit 1; }
[ ! -f "$OPENED_RECORD" ] || { echo "registering opened an address" >&2; exit 1; }

# 2. With a ranking: 送信, then はい on the question.
wine "$VX_BUILD_DIR/tests/tool/write_test_ranking.exe"
printf '[CONFIG]\nSOUND=0\n' > config.ini
wine ./pelmora.exe 2> pelmora.err &
pid=$!
dialog=$(pelmora_window 'ランキング送信')
sleep 1
shot windows-pelmora-submit >/dev/null
press_in "$dialog" Return
question=$(pelmora_window '' "$dialog")
sleep 0.5
shot windows-pelmora-question >/dev/null
press_in "$question" Return
expect_exit "$pid" 0

grep -qx "NAME=$login" config.ini || { echo "config.ini:" >&2; cat config.ini >&2; exit 1; }
grep -qx "SOUND=0" config.ini || { echo "config.ini lost SOUND" >&2; exit 1; }
for _ in $(seq 50); do [ -f "$OPENED_RECORD" ] && break; sleep 0.1; done
[ -f "$OPENED_RECORD" ] || { echo "no address was opened" >&2; exit 1; }
[ "$(sed -n 1p "$OPENED_RECORD")" = 1 ] || { echo "the opener got $(sed -n 1p "$OPENED_RECORD") arguments" >&2; exit 1; }
# The address the Linux end-to-end test expects from the Linux tool.
linux_expected=$(sed -n 's/^expected="\(.*\)"$/\1/p' "$VX_SOURCE_DIR/tests/tool/pelmora_submit_e2e.sh")
[ -n "$linux_expected" ] || { echo "no expected address in the Linux test" >&2; exit 1; }
expected=${linux_expected//\$login/$login}
got=$(sed -n 2p "$OPENED_RECORD")
[ "$got" = "$expected" ] || { printf 'opened   %s\nexpected %s\n' "$got" "$expected" >&2; exit 1; }
echo "windows pelmora: ok: $got"
