#!/usr/bin/env bash
# The installed launcher (dist/tomvela.in, as configured by the build): it
# makes the player's folder, links the installed programs and data into it,
# refreshes links but never replaces the player's own files, picks the
# program by the name it is started as, and makes file arguments absolute
# before it changes folder. Stub programs print their folder and arguments.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tomvela/data" "$work/home" "$work/caller/replay"
cp "$VX_BUILD_DIR/launcher/tomvela" "$prefix/bin/tomvela"
cp "$VX_BUILD_DIR/launcher/tomvela" "$prefix/bin/pelmora"
chmod +x "$prefix/bin/tomvela" "$prefix/bin/pelmora"
# The build's launcher is the prefix layout's: lib/tomvela beside bin.
for program in vx pelmora vx-replay; do
  printf '#!/bin/sh\necho "%s in $PWD"\nfor a in "$@"; do echo "[$a]"; done\n' "$program" \
    >"$prefix/lib/tomvela/$program"
  chmod +x "$prefix/lib/tomvela/$program"
done
touch "$work/caller/replay/best.rpy" "$work/caller/my play.rpy"
fail() { echo "$*" >&2; exit 1; }

# command | environment | arguments (one a line, "-" for none) | expected output lines
cases=(
  "tomvela|XDG_DATA_HOME=$work/data|replay/best.rpy|vx in $work/data/tomvela;[$work/caller/replay/best.rpy]"
  "tomvela|XDG_DATA_HOME=$work/data|my play.rpy|vx in $work/data/tomvela;[$work/caller/my play.rpy]"
  "tomvela|XDG_DATA_HOME=$work/data|missing.rpy|vx in $work/data/tomvela;[missing.rpy]"
  "tomvela|XDG_DATA_HOME=$work/data|--flag;/abs/file.rpy|vx in $work/data/tomvela;[--flag];[/abs/file.rpy]"
  "tomvela|XDG_DATA_HOME=$work/data|-|vx in $work/data/tomvela"
  "pelmora|XDG_DATA_HOME=$work/data|-|pelmora in $work/data/tomvela"
  "tomvela|XDG_DATA_HOME=relative/path|-|vx in $work/home/.local/share/tomvela"
  "tomvela|XDG_DATA_HOME=|-|vx in $work/home/.local/share/tomvela"
)
for case in "${cases[@]}"; do
  IFS='|' read -r command environment arguments expected <<<"$case"
  args=()
  [ "$arguments" = - ] || IFS=';' read -r -a args <<<"$arguments"
  got=$(cd "$work/caller" && env HOME="$work/home" "$environment" "$prefix/bin/$command" "${args[@]}" | paste -sd ';')
  [ "$got" = "$expected" ] || fail "$command ${args[*]} ($environment): got '$got', expected '$expected'"
done

# The folder: replay/ made, the installed programs and data linked.
game=$work/data/tomvela
[ -d "$game/replay" ] || fail "no replay folder"
for item in data pelmora vx-replay; do
  [ "$(readlink "$game/$item")" = "$(readlink -f "$prefix/lib/tomvela/$item")" ] || fail "$item is not linked"
done
# A link to an old install is pointed at the current one; the player's own
# file in place of a link is kept.
ln -sfn /nowhere "$game/data"
rm "$game/pelmora" && echo mine >"$game/pelmora"
XDG_DATA_HOME=$work/data HOME=$work/home "$prefix/bin/tomvela" >/dev/null
[ "$(readlink "$game/data")" = "$(readlink -f "$prefix/lib/tomvela/data")" ] || fail "a stale link was kept"
[ "$(cat "$game/pelmora")" = mine ] || fail "the player's own file was replaced"
echo "launcher: ok"
