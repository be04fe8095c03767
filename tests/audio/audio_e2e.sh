#!/usr/bin/env bash
# A played sound and the MIDI music reach the output, captured by SDL's disk
# audio driver as raw 16-bit samples.
set -euo pipefail
probe=$VX_BUILD_DIR/tests/audio/audio_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=disk
unset SDL_SOUNDFONTS SDL_FORCE_SOUNDFONTS

check() {  # what, value, least
  if [ "$2" -lt "$3" ]; then echo "FAIL: $1 peaks at $2 (want at least $3)"; exit 1; fi
  echo "ok: $1 peaks at $2"
}

SDL_DISKAUDIOFILE=$work/sound.raw "$probe" sound "$work"
check "sound" "$("$probe" peak "$work/sound.raw" 0)" 4000

# The default soundfont plays the piece, and it starts again at its end.
SDL_DISKAUDIOFILE=$work/music.raw "$probe" music "$work"
check "music" "$("$probe" peak "$work/music.raw" 0)" 300
check "music repeated" "$("$probe" peak "$work/music.raw" 0.6)" 300

# A file that is no soundfont: the synthesizer's complaints come through our
# own stderr, each distinct one once, however long the piece plays.
printf 'not a soundfont' > "$work/broken.sf2"
if ! SDL_SOUNDFONTS=$work/broken.sf2 SDL_DISKAUDIOFILE=$work/broken.raw \
  "$probe" music "$work" 2>"$work/broken.err"; then
  cat "$work/broken.err"; echo "FAIL: the probe failed with a broken soundfont"; exit 1
fi
said=$(grep '^vx: music synthesizer' "$work/broken.err" || true)
if [ -z "$said" ] || [ -n "$(sort <<<"$said" | uniq -d)" ] || [ "$(stat -c %s "$work/broken.err")" -gt 8192 ]; then
  cat "$work/broken.err"; echo "FAIL: the synthesizer's messages are not each told once"; exit 1
fi
echo "ok: a broken soundfont is told in $(wc -l <<<"$said") line(s)"

# A missing MIDI file is a play without music, and no failure.
rm -f "$work/data/Stage1.mid"
SDL_DISKAUDIOFILE=$work/quiet.raw "$probe" music-missing "$work"
echo "ok: missing music is silent"
