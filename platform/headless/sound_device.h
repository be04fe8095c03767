// The recording sound device of the tests and the replay checker.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_device.h"

namespace platform {

class HeadlessSoundBuffer : public SoundBuffer {
 public:
  std::string name;
  WaveFormat format;
  // The bytes as given; empty when the device keeps no samples.
  std::shared_ptr<const std::vector<uint8_t>> samples;
  bool isDuplicate = false;
  bool playing = false;
};

// Records what is asked; a buffer plays for as long as the test says.
class HeadlessSoundDevice : public SoundDevice {
 public:
  struct Play {
    int slot;
    SoundBuffer* buffer;
    std::string name;
    bool duplicate;
  };
  bool open() override;
  void close() override;
  SoundBuffer* createBuffer(const WaveFormat& format, const uint8_t* data, size_t size,
                            const std::string& name) override;
  SoundBuffer* duplicate(SoundBuffer* original) override;
  void play(SoundBuffer* buffer, int slot) override;
  bool isPlaying(SoundBuffer* buffer) override;
  void release(SoundBuffer* buffer) override;

  // Whether a buffer still plays; by default a started buffer has finished.
  void setPlaying(SoundBuffer* buffer, bool playing);
  void stopAll();
  // Names of the plays, in order.
  std::vector<std::string> playedNames() const;

  bool openFails = false;
  bool opened = false;
  bool holdPlays = false;  // started buffers keep playing until stopped
  // False for a run that never listens (the replay checker): the buffers
  // then hold no copy of their samples, only their format and name.
  bool keepSamples = true;
  std::vector<Play> plays;
  std::vector<std::string> created;  // names of the buffers created
  std::vector<HeadlessSoundBuffer*> live;
  int releases = 0;
};

HeadlessSoundDevice& headlessSoundDevice();

}  // namespace platform
