#!/usr/bin/env bash
# cmake --install into a temporary prefix, then the installed launcher starts
# the game in the player's own folder under $XDG_DATA_HOME.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
work=$(mktemp -d)
trap 'pkill -f "$work/" 2>/dev/null || true; rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$VX_BUILD_DIR" --prefix "$prefix" > "$work/install.log"
for f in bin/tomvela lib/tomvela/vx lib/tomvela/pelmora lib/tomvela/vx-replay \
         lib/tomvela/data/font.dds lib/tomvela/data/Stage1.mid \
         share/applications/tomvela.desktop share/icons/hicolor/scalable/apps/tomvela.svg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
grep -q '^Exec=tomvela$' "$prefix/share/applications/tomvela.desktop"

export XDG_DATA_HOME="$work/home-data" SDL_AUDIODRIVER=dummy
game_dir="$XDG_DATA_HOME/tomvela"
mkdir -p "$game_dir"
printf '[CONFIG]\nFullScreen=0\nNAME=installed\n' > "$game_dir/config.ini"
cd /
"$prefix/bin/tomvela" 2> "$work/vx.err" &
vx=$!
game=$(wait_window '^Tomvela$')
[ -d "$game_dir/replay" ] || { echo "no replay folder in $game_dir" >&2; exit 1; }
[ -e "$game_dir/data/chara.dds" ] && [ -x "$game_dir/pelmora" ] || { ls -la "$game_dir" >&2; exit 1; }
sleep 2
shot installed-logo "$game" >/dev/null
press_in "$game" Escape
rc=0; wait "$vx" || rc=$?
[ "$rc" -eq 0 ] || { cat "$work/vx.err" >&2; echo "installed game ended with $rc" >&2; exit 1; }
grep -qx 'NAME=installed' "$game_dir/config.ini"
echo "installed game: ok"
