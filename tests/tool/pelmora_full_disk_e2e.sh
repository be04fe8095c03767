#!/usr/bin/env bash
# pelmora in a game folder on a full file system: "送信" cannot save the
# name, so a box says so (with the system's reason), nothing is opened, the
# tool ends with -1 and config.ini is as it was. The folder is a 16 KiB tmpfs,
# mounted in a mount namespace of this test's own, so it needs root.
set -euo pipefail
source "$(dirname "$0")/pelmora_e2e_lib.sh"
if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
  echo "skipped: mounting a small file system needs root and mount namespaces"
  exit 0
fi
"$VX_BUILD_DIR/tests/tool/write_test_ranking"
full=$work/full
mkdir "$full"
good=$'[CONFIG]\nNAME=tester\nSOUND=0'

# Inside the namespace: the folder filled up after the tool's files are in
# it, then pelmora started there; what config.ini holds afterwards is copied
# out before the namespace (and its mount) goes.
unshare -m --propagation private -- bash -c '
  set -e
  mount -t tmpfs -o size=16k tmpfs "$1"
  cd "$1"
  mkdir data
  cp "$2/data/ranking.ini" data/
  cp "$2/ranking.dat" .
  printf "%s\n" "$3" > config.ini
  dd if=/dev/zero of=filler bs=1k count=64 2>/dev/null || true
  rc=0
  "$2/pelmora" 2> "$2/pelmora.err" & echo $! > "$2/pelmora.pid"
  wait $! || rc=$?
  cp config.ini "$2/config.after"
  exit $rc' _ "$full" "$work" "$good" &
pid=$!
trap 'if [ -n "$pid" ]; then kill "$(cat "$work/pelmora.pid" 2>/dev/null)" "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

dialog=$(find_window "ランキング送信")
press_return "$dialog"
box=$(find_window "(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ" "$dialog")
sleep 0.3
import -window root "$VX_BUILD_DIR/tests/tool/pelmora_full_disk.png"
press_return "$box"
expect_exit 255

[ "$(cat config.after)" = "$good" ] || { echo "config.ini changed:" >&2; cat config.after >&2; exit 1; }
sleep 0.5
[ ! -e opened.txt ] || { echo "an address was opened: $(cat opened.txt)" >&2; exit 1; }
echo "ok"
