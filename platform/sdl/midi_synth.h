// Which synthesizer SDL_mixer plays MIDI with: each platform chooses its own
// before the first piece is loaded.
#pragma once

namespace platform {

void chooseMidiSynth();

}  // namespace platform
