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
         share/icons/hicolor/256x256/apps/tomvela.png share/mime/packages/tomvela-replay.xml; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
desktop="$prefix/share/applications/tomvela.desktop"
desktop-file-validate "$desktop"
# A file manager opens a replay with the game, the file's name as its argument.
grep -q '^Exec=tomvela %f$' "$desktop"
grep -q '^MimeType=application/x-tomvela-replay;$' "$desktop"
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

# The desktop's databases over the installed files, as the system's package
# triggers build them: a .rpy file is a Tomvela replay, opened by this entry.
update-mime-database "$prefix/share/mime" 2>/dev/null
update-desktop-database "$prefix/share/applications"
export XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CONFIG_HOME="$work/config"
cp "$VX_SOURCE_DIR/tests/fixtures/ball-lost.rpy" "$work/shared play.rpy"
type=$(gio info -a standard::content-type "$work/shared play.rpy" | sed -n 's/.*standard::content-type: //p')
[ "$type" = application/x-tomvela-replay ] || { echo "a .rpy file has the type '$type'" >&2; exit 1; }
[ "$(xdg-mime query default application/x-tomvela-replay)" = tomvela.desktop ] ||
  { echo "no default application for replays" >&2; exit 1; }
# Opened through the entry as a file manager opens it: the title, then the
# file's play without a click, then the title again.
setsid env PATH="$prefix/bin:$PATH" gio launch "$desktop" "$work/shared play.rpy" 2> "$work/vx.err" &
vx=$!
game=$(wait_window '^Tomvela$')
wait_brightness "$game" ">" 0.5 installed-watch-title 120
wait_play_field "$game" installed-watch-play 80
wait_brightness "$game" ">" 0.5 installed-watch-title-after 120
press_in "$game" Escape
for _ in $(seq 100); do xdotool search --name '^Tomvela$' >/dev/null 2>&1 || break; sleep 0.1; done
kill -- -"$vx" 2>/dev/null || true
wait "$vx" 2>/dev/null || true
vx=
[ ! -e "$game_dir/replay/vx_00.rpy" ] || { echo "watching wrote a replay" >&2; exit 1; }
echo "installed game opens a replay: ok"
