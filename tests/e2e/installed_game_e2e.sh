#!/usr/bin/env bash
# cmake --install into a temporary prefix, then the installed launcher starts
# the game in the player's own folder under $XDG_DATA_HOME.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
work=$(mktemp -d)
# The game leads a process group of its own (setsid), ended by its id.
vx=
trap 'if [ -n "$vx" ]; then kill -- -"$vx" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$VX_BUILD_DIR" --prefix "$prefix" > "$work/install.log"
for f in bin/tomvela lib/tomvela/vx lib/tomvela/pelmora lib/tomvela/vx-replay \
         lib/tomvela/data/font.dds lib/tomvela/data/Stage1.mid \
         share/applications/tomvela.desktop share/icons/hicolor/scalable/apps/tomvela.svg \
         share/icons/hicolor/48x48/apps/tomvela.png share/icons/hicolor/128x128/apps/tomvela.png \
         share/icons/hicolor/256x256/apps/tomvela.png; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
grep -q '^Exec=tomvela$' "$prefix/share/applications/tomvela.desktop"
# The desktop matches the game's window to this entry by its class.
grep -q '^StartupWMClass=tomvela$' "$prefix/share/applications/tomvela.desktop"
for size in 48 128 256; do
  identify -format '%w %h\n' "$prefix/share/icons/hicolor/${size}x${size}/apps/tomvela.png" |
    grep -qx "$size $size" || { echo "icon of $size px has another size" >&2; exit 1; }
done

export XDG_DATA_HOME="$work/home-data" SDL_AUDIODRIVER=dummy
game_dir="$XDG_DATA_HOME/tomvela"
mkdir -p "$game_dir"
printf '[CONFIG]\nFullScreen=0\nNAME=installed\n' > "$game_dir/config.ini"
cd /
setsid "$prefix/bin/tomvela" 2> "$work/vx.err" &
vx=$!
game=$(wait_window '^Tomvela$')
[ -d "$game_dir/replay" ] || { echo "no replay folder in $game_dir" >&2; exit 1; }
[ -e "$game_dir/data/chara.dds" ] && [ -x "$game_dir/pelmora" ] || { ls -la "$game_dir" >&2; exit 1; }
sleep 2
shot installed-logo "$game" >/dev/null
press_in "$game" Escape
rc=0; wait "$vx" || rc=$?
vx=
[ "$rc" -eq 0 ] || { cat "$work/vx.err" >&2; echo "installed game ended with $rc" >&2; exit 1; }
grep -qx 'NAME=installed' "$game_dir/config.ini"
echo "installed game: ok"
