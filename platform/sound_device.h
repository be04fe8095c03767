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

SoundDevice& soundDevice();

}  // namespace platform
