// Reading a RIFF WAVE file the way the sound loader needs it: the format
// record from the form's first chunk and the bytes of its "data" chunk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound_device.h"

struct WaveData {
  platform::WaveFormat format;
  size_t dataOffset = 0;  // where the data chunk's bytes start in the file
  size_t dataSize = 0;
};

// 0, or the load code of the first step that failed: 2 no RIFF form of type
// "WAVE", 3 no chunk inside the form, 4 format record short or not PCM,
// 5 no "data" chunk, 6 data chunk shorter than its header says.
int parseWave(const std::vector<uint8_t>& file, WaveData& out);
