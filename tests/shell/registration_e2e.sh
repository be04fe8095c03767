#!/usr/bin/env bash
# Without config.ini the game asks for a name, starts the ./pelmora beside
# it, ends with exit -1 and never shows its own window.
set -euo pipefail
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$VX_GAME_DIR"/. "$work"/
cd "$work"
rm -f config.ini
# In the tool's place, a script that records that it ran, and where.
cat >pelmora <<'TOOL'
#!/bin/sh
pwd >"$(dirname "$0")/pelmora.ran"
TOOL
chmod +x pelmora
export SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

./vx >"$work/out" 2>&1 &
vx=$!
box=""
for _ in $(seq 200); do
  box=$(xdotool search --onlyvisible --name '個獲得$' 2>/dev/null | head -1 || true)
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "no registration box: $(cat "$work/out")"
name=$(xdotool getwindowname "$box")
[[ "$name" =~ ^古く青い箱\ [\ 0-9]{4}\ 個獲得$ ]] || fail "caption '$name'"
[ -z "$(xdotool search --name '^Tomvela$' 2>/dev/null || true)" ] || fail "the game window appeared"
xdotool windowfocus --sync "$box"
xdotool key Return
set +e
wait "$vx"
code=$?
set -e
[ "$code" = 255 ] || fail "exit code $code"
for _ in $(seq 100); do [ -f pelmora.ran ] && break; sleep 0.05; done
[ -f pelmora.ran ] || fail "pelmora was not started"
[ "$(cat pelmora.ran)" = "$work" ] || fail "pelmora ran in $(cat pelmora.ran)"
[ -z "$(xdotool search --name '^Tomvela$' 2>/dev/null || true)" ] || fail "the game window appeared"
echo PASS
