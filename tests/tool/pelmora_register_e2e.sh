#!/usr/bin/env bash
# A fresh install: no ranking.dat, no config.ini. pelmora opens its dialog
# at once (no box first), centred, with "登録" alone and the note that
# sending comes after the first play; Return registers the login name,
# opens nothing and ends with 0, so the game can start.
set -euo pipefail
source "$(dirname "$0")/pelmora_e2e_lib.sh"

./pelmora 2> pelmora.err &
pid=$!
dialog=$(find_window "ランキング送信")
sleep 0.5
import -window root "$VX_BUILD_DIR/tests/tool/pelmora_register.png"
if xwininfo -root -tree | grep -qF '"(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ"'; then
  echo "a box came up with the register dialog" >&2; exit 1
fi
expect_centred "$dialog"
press_return "$dialog"
expect_exit 0

grep -qx "NAME=$login" config.ini || { echo "config.ini:" >&2; cat config.ini >&2; exit 1; }
sleep 0.5
[ ! -e opened.txt ] || { echo "an address was opened: $(cat opened.txt)" >&2; exit 1; }
echo "ok"
