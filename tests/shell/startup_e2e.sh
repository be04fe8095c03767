#!/usr/bin/env bash
# The real game under X: a windowed start gives an 800 x 600 "Tomvela"
# window; a second copy is refused with its box and exit -1 while the first
# keeps running; Escape ends the first with exit 0.
set -euo pipefail
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$VX_GAME_DIR"/. "$work"/
cd "$work"
printf '[CONFIG]\nNAME=tester\nFullScreen=0\nWidth=800\nHeight=600\n' >config.ini
export SDL_AUDIODRIVER=dummy
# The instance lock lives here, apart from any other game on this machine.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
# Within 30 s: on a machine whose disk is busy flushing, the second copy's box
# was seen to take over 10 s.
wait_window() {  # name, ids to ignore, size to ignore
  for _ in $(seq 600); do
    for id in $(windows "$1"); do
      case " $2 " in *" $id "*) continue ;; esac
      [ -n "${3:-}" ] && [ "$(size "$id")" = "$3" ] && continue
      echo "$id"
      return 0
    done
    sleep 0.05
  done
  return 1
}

./vx >"$work/first.out" 2>&1 &
first=$!
id=$(wait_window '^Tomvela$' "") || fail "no game window: $(cat "$work/first.out")"
geometry=$(size "$id")
[ "$geometry" = 800x600 ] || fail "client area $geometry"
[ -d replay ] || fail "no replay folder"

./vx >"$work/second.out" 2>&1 &
second=$!
# The second copy opens its window before it finds the first; its box is
# the other new window of that title.
box=$(wait_window '^Tomvela$' "$id" 800x600) ||
  fail "no box from the second copy: $(cat "$work/second.out"; xwininfo -root -tree | grep -i tomvela)"
xdotool windowfocus --sync "$box"
xdotool key Return
set +e
wait "$second"
code=$?
set -e
[ "$code" = 255 ] || fail "second copy exit code $code"
kill -0 "$first" 2>/dev/null || fail "the first copy ended too"

xdotool windowfocus --sync "$id"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.05; done
set +e
wait "$first"
code=$?
set -e
[ "$code" = 0 ] || fail "first copy exit code $code: $(cat "$work/first.out")"

# With the first copy gone a new one starts normally.
./vx >"$work/third.out" 2>&1 &
third=$!
id=$(wait_window '^Tomvela$' "") || fail "no window after the first ended"
xdotool windowfocus --sync "$id"
xdotool key Escape
set +e
wait "$third"
code=$?
set -e
[ "$code" = 0 ] || fail "third copy exit code $code"
echo PASS
