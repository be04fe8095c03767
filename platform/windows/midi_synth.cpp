// MIDI on Windows: the system's own General MIDI synthesizer through
// SDL_mixer's native MIDI; where Windows has no MIDI output at all,
// SDL_mixer's Timidity with the patches its configuration names
// (TIMIDITY_CFG, else C:\TIMIDITY\TIMIDITY.CFG).
#include "platform/sdl/midi_synth.h"

#include <windows.h>
#include <mmsystem.h>

#include <SDL.h>

namespace platform {

void chooseMidiSynth() {
  // Asked here, not left to SDL_mixer: its own probe opens a MIDI stream,
  // which crashes some systems that have no MIDI output.
  SDL_SetHint("SDL_NATIVE_MUSIC", midiOutGetNumDevs() > 0 ? "1" : "0");
}

// The system's synthesizer and Timidity load on the calling thread alone.
void limitSynthThreads() {}

}  // namespace platform
