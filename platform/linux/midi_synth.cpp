// MIDI on Linux: FluidSynth with a General MIDI soundfont.
#include "platform/sdl/midi_synth.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

namespace platform {

// Used unless the user names soundfonts in SDL_SOUNDFONTS.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void chooseMidiSynth() {
  const char* fonts = SDL_getenv("SDL_SOUNDFONTS");
  Mix_SetSoundFonts(fonts && *fonts ? fonts : kDefaultSoundFont);
}

// The soundfont's samples are read in OpenMP loops; the loading thread is all
// they need.
void limitSynthThreads() {
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
    set(1);
}

}  // namespace platform
