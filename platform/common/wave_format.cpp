// What a sound buffer can hold; the same rule for every sound backend.
#include "platform/sound_device.h"

namespace platform {

bool isPlayableFormat(const WaveFormat& f, size_t dataBytes) {
  if (f.formatTag != 1) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  // The range of playback rates a sound card buffer accepts.
  if (f.samplesPerSec < 100 || f.samplesPerSec > 200000) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  return dataBytes >= f.blockAlign;
}

}  // namespace platform
