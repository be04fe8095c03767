#!/usr/bin/env bash
# A fresh install: no ranking.dat, no config.ini. pelmora says the file is
# missing, then offers "登録" alone; Return registers the login name, opens
# nothing and ends with 0, so the game can start.
set -euo pipefail
source "$(dirname "$0")/pelmora_e2e_lib.sh"

./pelmora 2> pelmora.err &
pid=$!
box=$(find_window "(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ")
press_return "$box"
dialog=$(find_window "ランキング送信" "$box")
sleep 0.5
import -window root "$VX_BUILD_DIR/tests/tool/pelmora_register.png"
press_return "$dialog"
expect_exit 0

grep -qx "NAME=$login" config.ini || { echo "config.ini:" >&2; cat config.ini >&2; exit 1; }
sleep 0.5
[ ! -e opened.txt ] || { echo "an address was opened: $(cat opened.txt)" >&2; exit 1; }
echo "ok"
