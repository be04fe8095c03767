#!/usr/bin/env bash
# What each program is built from: the game carries no headless service, the
# replay checker and the unit tests no real one (and the checker no SDL,
# fonts or music library), the tool and the ranking server no SDL, the
# server no GTK either.
#   link_check.sh VX VX_REPLAY PELMORA RANKING_CGI UNIT_TEST
set -euo pipefail
vx=$1 replay=$2 pelmora=$3 cgi=$4 unit=$5
status=0
fail() { echo "$*"; status=1; }

real='platform::(sdl[A-Z][A-Za-z]*|openSdlDisplay|gtkToolDialogs|systemClock|posixShell|realBackend)\('
headless='platform::(Headless[A-Za-z]*::|headless[A-Z][A-Za-z]*\(|headlessBackend\()'

# The listings are read whole before grep looks at them: under pipefail a grep
# that stops at its first match could break the pipe and hide that match.
grep -Eq "$headless" <<<"$(nm -C "$vx")" && fail "vx holds headless services: $(nm -C "$vx" | grep -E "$headless" | head -3)"
for program in "$replay" "$unit"; do
  grep -Eq "$real" <<<"$(nm -C "$program")" && fail "$(basename "$program") holds real services: $(nm -C "$program" | grep -E "$real" | head -3)"
done
grep -Eqi 'libSDL2|libfontconfig|libfreetype|libfluidsynth' <<<"$(ldd "$replay")" &&
  fail "vx-replay links SDL, a font library or the music library: $(ldd "$replay" | grep -Ei 'SDL2|fontconfig|freetype|fluidsynth' | head -3)"
grep -qi 'libSDL2' <<<"$(ldd "$pelmora")" && fail "pelmora links SDL"
grep -Eqi 'libSDL2|libgtk|libgdk' <<<"$(ldd "$cgi")" && fail "the ranking server links SDL or GTK"
[[ $status -eq 0 ]] && echo "link_check: every program links only its own backend"
exit $status
