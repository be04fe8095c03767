#!/usr/bin/env bash
# What each program is built from: the game carries no headless service, the
# replay checker and the unit tests no real one, the tool and the ranking
# server no SDL, the server no GTK either.
#   link_check.sh VX VX_REPLAY PELMORA RANKING_CGI UNIT_TEST
set -euo pipefail
vx=$1 replay=$2 pelmora=$3 cgi=$4 unit=$5
status=0
fail() { echo "$*"; status=1; }

real='platform::(sdl[A-Z][A-Za-z]*|openSdlDisplay|gtkToolDialogs|systemClock|posixShell|realBackend)\('
headless='platform::(Headless[A-Za-z]*::|headless[A-Z][A-Za-z]*\(|headlessBackend\()'

nm -C "$vx" | grep -Eq "$headless" && fail "vx holds headless services: $(nm -C "$vx" | grep -E "$headless" | head -3)"
for program in "$replay" "$unit"; do
  nm -C "$program" | grep -Eq "$real" && fail "$(basename "$program") holds real services: $(nm -C "$program" | grep -E "$real" | head -3)"
done
ldd "$pelmora" | grep -qi 'libSDL2' && fail "pelmora links SDL"
ldd "$cgi" | grep -Eqi 'libSDL2|libgtk|libgdk' && fail "the ranking server links SDL or GTK"
[[ $status -eq 0 ]] && echo "link_check: every program links only its own backend"
exit $status
