// MIDI on Linux: FluidSynth with a General MIDI soundfont.
#include "platform/sdl/midi_synth.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform {

// Used unless the user names soundfonts in SDL_SOUNDFONTS.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void chooseMidiSynth() {
  const char* fonts = SDL_getenv("SDL_SOUNDFONTS");
  Mix_SetSoundFonts(fonts && *fonts ? fonts : kDefaultSoundFont);
}

}  // namespace platform
