#!/usr/bin/env bash
# A damaged or hostile data/Stage1.mid: the game starts a play without music,
# says why on one line, keeps drawing frames, and Escape ends it. Each case
# runs in a fresh copy of the game folder.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
work=$(mktemp -d)
group=
trap 'if [ -n "$group" ]; then kill -KILL -- -"$group" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
base=$work/base
mkdir -p "$base"
cp -r "$VX_GAME_DIR"/. "$base/"
printf '[CONFIG]\nNAME=tester\nFullScreen=0\nBGM=1\n' > "$base/config.ini"
export SDL_AUDIODRIVER=dummy
good=$base/data/Stage1.mid
max_stderr=4096  # a whole run's standard error stays this short

# Writes the good piece changed as the case says to $2.
make_music() {
  python3 - "$good" "$2" "$1" <<'PY'
import struct, sys
src, dst, kind = sys.argv[1:]
b = bytearray(open(src, 'rb').read())
tracks = []  # (header offset, length) of each MTrk chunk
pos = 14
while pos + 8 <= len(b):
    n = struct.unpack('>I', b[pos + 4:pos + 8])[0]
    tracks.append((pos, n))
    pos += 8 + n
last, last_len = tracks[-1]
if kind.startswith('short-'):
    b = b[:len(b) - int(kind[6:])]
elif kind.startswith('cut-'):
    b = b[:int(kind[4:])]
elif kind == 'huge-track':
    b[tracks[0][0] + 4:tracks[0][0] + 8] = struct.pack('>I', 0xFFFFFFF0)
elif kind == 'long-number':
    body = tracks[0][0] + 8
    b[body:body + 5] = b'\x81\x81\x81\x81\x81'
elif kind == 'no-end-of-track':
    assert b[-4:] == b'\x00\xff\x2f\x00'
    b = b[:-4]
    b[last + 4:last + 8] = struct.pack('>I', last_len - 4)
elif kind == 'sysex-past-end':
    b[-4:] = b'\x00\xf0\x7f\x00'
else:
    sys.exit('unknown case ' + kind)
open(dst, 'wb').write(bytes(b))
PY
}

failures=0
fail() {
  echo "FAIL $1: $2" >&2
  [ -s "$3" ] && head -c 2000 "$3" | sed 's/^/    /' >&2
  failures=$((failures + 1))
}

# Ends within a bound, or is ended by its group id.
wait_end() {
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

run_case() {
  local kind=$1 dir=$work/$1
  cp -r "$base" "$dir"
  make_music "$kind" "$dir/data/Stage1.mid"
  local err=$dir/vx.err
  (cd "$dir" && exec setsid ./vx) 2>"$err" &
  local vx=$!
  group=$vx
  local game
  if ! game=$(wait_window '^Tomvela$' 240 2>/dev/null); then fail "$kind" "no game window" "$err"; return; fi
  if ! wait_brightness "$game" ">" 0.5 "music-$kind-title" 120; then
    fail "$kind" "the title did not come up" "$err"; return
  fi
  xdotool windowfocus --sync "$game"
  xdotool mousemove --window "$game" 320 240
  local started=
  for _ in $(seq 8); do
    sleep 0.5
    click 1
    if wait_brightness "$game" "<" 0.3 "music-$kind-play" 8 2>/dev/null; then started=1; break; fi
  done
  [ -n "$started" ] || { fail "$kind" "a click on the title started no play" "$err"; return; }
  # Frames go on: the play's picture changes while the mouse moves.
  local first second
  first=$(shot "music-$kind-play-1" "$game")
  for _ in $(seq 15); do xdotool mousemove_relative -- 9 4; sleep 0.05; done
  sleep 0.5
  second=$(shot "music-$kind-play-2" "$game")
  local changed
  changed=$(compare -metric AE "$first" "$second" null: 2>&1 || true)
  [ "${changed%% *}" != 0 ] || { fail "$kind" "the play's picture stood still" "$err"; return; }
  press_in "$game" Escape
  if ! wait_end "$vx" 30; then fail "$kind" "still running 30 s after Escape" "$err"; return; fi
  local rc=0; wait "$vx" || rc=$?
  group=
  [ "$rc" -eq 0 ] || { fail "$kind" "vx ended with $rc after Escape" "$err"; return; }
  local size
  size=$(stat -c %s "$err")
  [ "$size" -le "$max_stderr" ] || { fail "$kind" "$size bytes on standard error" "$err"; return; }
  local said
  said=$(grep -c 'data/Stage1.mid: no music: ' "$err" || true)
  [ "$said" -eq 1 ] || { fail "$kind" "said 'no music' $said times, not once" "$err"; return; }
  echo "ok   $kind: $(grep -m1 'no music' "$err")"
  rm -rf "$dir"
}

for kind in short-1 short-2 short-100 cut-10000 cut-1000 cut-100 \
  huge-track long-number no-end-of-track sysex-past-end; do
  run_case "$kind"
done
[ "$failures" -eq 0 ] || { echo "$failures damaged-music case(s) failed" >&2; exit 1; }
echo "damaged music: ok"
