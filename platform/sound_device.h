// The sound output: one buffer per sound slot holding its samples in the
// mixer's format, duplicates that share them, play-once and a playing status.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The wave format record of a WAV file's format chunk.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// PCM of 8 or 16 bits, mono or stereo, a usable rate, block alignment that
// matches, and at least one whole sample frame: what a buffer can hold.
bool isPlayableFormat(const WaveFormat& format, size_t dataBytes);

// A device's buffer; only the device that made it looks inside.
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
};

class SoundDevice {
 public:
  static constexpr int kChannels = 32;
  virtual ~SoundDevice() = default;
  // Opens the output. False when there is no usable device.
  virtual bool open() = 0;
  virtual void close() = 0;
  // A buffer with the given PCM bytes, converted once; null on failure.
  // name is the sound's file name (kept for duplicates and for tests).
  virtual SoundBuffer* createBuffer(const WaveFormat& format, const uint8_t* data,
                                    size_t size, const std::string& name) = 0;
  // A second buffer sharing the samples of original; null on failure.
  virtual SoundBuffer* duplicate(SoundBuffer* original) = 0;
  // Starts the buffer once from its beginning on the slot's own channel;
  // nothing while it still plays.
  virtual void play(SoundBuffer* buffer, int slot) = 0;
  virtual bool isPlaying(SoundBuffer* buffer) = 0;
  // Stops and frees the buffer; shared samples live while a duplicate does.
  virtual void release(SoundBuffer* buffer) = 0;
};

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

SoundDevice& soundDevice();
HeadlessSoundDevice& headlessSoundDevice();

}  // namespace platform
