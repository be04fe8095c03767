// FluidSynth's own MIDI file reader, the one the Linux game's music goes to,
// run over bytes in memory: the tests hold the music file check against it,
// since a file the check passes and that reader refuses stalls the game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace synth {

// True when FluidSynth loads the bytes as a MIDI file and starts playing
// them without reporting an error; else false and its last error in *error.
bool readsMidi(const uint8_t* data, size_t size, std::string* error = nullptr);

}  // namespace synth
