#!/usr/bin/env bash
# The layer check itself: it must name each file that breaks the rule, and
# leave the backend folders alone.
set -euo pipefail
check=$(dirname "$0")/layer_check.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/game/shell "$tree"/tool "$tree"/server "$tree"/platform/common \
  "$tree"/platform/headless "$tree"/platform/sdl "$tree"/platform/posix "$tree"/platform/gtk \
  "$tree"/platform/web "$tree"/game/records
printf '#include <vector>\n#include "platform/window.h"\n' >"$tree"/game/shell/clean.cpp
printf '#include <SDL.h>\n' >"$tree"/platform/sdl/window.cpp
printf '#include <unistd.h>\n' >"$tree"/platform/posix/files.cpp
printf '#include <gtk/gtk.h>\n' >"$tree"/platform/gtk/dialogs.cpp
printf '#include <emscripten.h>\n' >"$tree"/platform/web/paths.cpp
printf '#include <string>\n' >"$tree"/platform/clock.h
"$check" "$tree" >/dev/null || { echo "a clean tree was refused"; exit 1; }

breakers=(
  "game/shell/a.cpp:#include <SDL.h>"
  "game/shell/b.cpp:  #  include <SDL2/SDL_mixer.h>"
  "tool/c.cpp:#include <gtk/gtk.h>"
  "server/d.cpp:#include <unistd.h>"
  "server/e.h:#include <sys/stat.h>"
  "platform/common/f.cpp:#include <fontconfig/fontconfig.h>"
  "platform/headless/g.cpp:#include <ft2build.h>"
  "platform/h.h:#include \"SDL_ttf.h\""
  "game/records/i.cpp:#include <emscripten.h>"
  "platform/common/j.cpp:#include <emscripten/html5.h>"
)
for entry in "${breakers[@]}"; do
  file=${entry%%:*}
  line=${entry#*:}
  printf '%s\n' "$line" >"$tree/$file"
  if out=$("$check" "$tree"); then
    echo "not caught: $line in $file"
    exit 1
  fi
  grep -q "$file" <<<"$out" || { echo "the report does not name $file:"; echo "$out"; exit 1; }
  rm "$tree/$file"
done
echo "layer check catches every breaking include"
