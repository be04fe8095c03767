// The sound loader over any file: SoundSystem::load on the headless sound
// device, the loaded sound played twice so an extra voice shares it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/audio/sound_system.h"
#include "game/audio/wave_file.h"
#include "platform/headless/backend.h"
#include "platform/headless/sound_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::useHeadless();
  static const std::string path = fuzz::scratchPath("sound.wav");
  fuzz::writeFile(path, data, size);

  // The parse alone: whatever it accepts lies inside the file.
  std::vector<uint8_t> file(data, data + size);
  WaveData wave;
  int parsed = parseWave(file, wave);
  FUZZ_CHECK(parsed >= 0 && parsed <= 6);
  if (parsed == 0) FUZZ_CHECK(wave.dataOffset <= size && wave.dataSize <= size - wave.dataOffset);

  platform::HeadlessSoundDevice& device = platform::headlessSoundDevice();
  device.holdPlays = true;
  {
    SoundSystem sounds;
    FUZZ_CHECK(sounds.init(nullptr) == 0);
    int code = sounds.load(path.c_str());
    FUZZ_CHECK(code >= 0 && code <= 8);
    FUZZ_CHECK(code == parsed || (parsed == 0 && code == 7));
    if (code == 0) {
      int slot = sounds.findByName(path.c_str());
      FUZZ_CHECK(slot >= 0);
      auto* buffer = static_cast<platform::HeadlessSoundBuffer*>(sounds.slots[slot].buffer);
      FUZZ_CHECK(buffer != nullptr);
      // The buffer holds the data chunk's bytes unchanged.
      const uint8_t* chunk = data + wave.dataOffset;
      FUZZ_CHECK(buffer->samples->size() == wave.dataSize &&
                 std::equal(buffer->samples->begin(), buffer->samples->end(), chunk));
      FUZZ_CHECK(platform::isPlayableFormat(buffer->format, wave.dataSize));
      sounds.play(path.c_str());
      sounds.beginFrame();
      sounds.play(path.c_str());
      FUZZ_CHECK(device.plays.size() == 2 && device.plays[1].duplicate);
    }
  }
  FUZZ_CHECK(device.live.empty());
  device.plays.clear();
  device.created.clear();
  return 0;
}
