#!/usr/bin/env bash
# Fails when the code of the programs includes an SDL, GTK, fontconfig,
# FreeType, emscripten or POSIX header outside the platform's backend folders.
#   layer_check.sh SOURCE_ROOT
# Checked: game/, tool/, server/, the service interfaces platform/*.h and the
# folders every backend shares (platform/common, platform/headless).
set -euo pipefail
root=${1:?usage: layer_check.sh SOURCE_ROOT}
cd "$root"

system='SDL[A-Za-z0-9_]*\.h|SDL2/|gtk/|gdk/|glib|gio/|pango|cairo|fontconfig/|ft2build\.h|freetype/|emscripten\.h|emscripten/'
posix='unistd\.h|fcntl\.h|sys/|pwd\.h|grp\.h|spawn\.h|dlfcn\.h|pthread\.h|dirent\.h|poll\.h|sched\.h|termios\.h|netdb\.h|netinet/|arpa/|libgen\.h|semaphore\.h|linux/|windows\.h'
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($system|$posix)"

places=()
for place in game tool server platform/common platform/headless; do
  [[ -d $place ]] && places+=("$place")
done
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  { [[ ${#places[@]} -gt 0 ]] && find "${places[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0
    [[ -d platform ]] && find platform -maxdepth 1 -type f -name '*.h' -print0; } || true)

if [[ ${#files[@]} -eq 0 ]]; then
  echo "layer_check: no sources found under $root" >&2
  exit 2
fi
if found=$(grep -EnH "$pattern" "${files[@]}"); then
  echo "System headers outside the platform backends:"
  echo "$found"
  exit 1
fi
echo "layer_check: ${#files[@]} files, no system header outside the backends"
