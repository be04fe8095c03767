// Which synthesizer SDL_mixer plays MIDI with: each platform chooses its own
// before the first piece is loaded.
#pragma once

namespace platform {

void chooseMidiSynth();

// Holds the synthesizer's loading to the thread it runs on, where its
// library would otherwise start (and spin) a thread per core.
void limitSynthThreads();

}  // namespace platform
