#!/usr/bin/env bash
# The recorded plays through vx-replay.exe under Wine and through the Linux
# checker: the same bytes on standard output and the same exit code, for
# the summary, the JSON and the frame-by-frame trace.
set -euo pipefail
run=$VX_SOURCE_DIR/tests/windows/wine-run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The Linux checker may be a sanitizer build: the tests' known library leaks.
export LSAN_OPTIONS=suppressions=$VX_SOURCE_DIR/tests/lsan.supp
checked=0
for replay in "$VX_SOURCE_DIR"/tests/fixtures/*.rpy; do
  for form in "" --json --trace; do
    linux_rc=0; windows_rc=0
    (cd "$VX_LINUX_GAME_DIR" && ./vx-replay $form "$replay") >"$work/linux" || linux_rc=$?
    (cd "$VX_GAME_DIR" && "$run" ./vx-replay.exe $form "$replay") >"$work/windows" || windows_rc=$?
    what="$(basename "$replay") ${form:-summary}"
    if ! cmp -s "$work/linux" "$work/windows"; then
      echo "$what: vx-replay.exe wrote other bytes than the Linux checker:" >&2
      diff <(head -c 2000 "$work/linux" | od -c) <(head -c 2000 "$work/windows" | od -c) | head -20 >&2
      exit 1
    fi
    [ "$linux_rc" -eq "$windows_rc" ] || { echo "$what: exit $windows_rc, Linux $linux_rc" >&2; exit 1; }
    [ -s "$work/linux" ] || { echo "$what: no output" >&2; exit 1; }
    checked=$((checked + 1))
  done
done
echo "golden replays: $checked outputs identical"
