/*
 * Plays sounds through SDL_mixer, converting each one to the mixer's format once, when its buffer
 * is created. Duplicates get a chunk of their own over the same shared samples, so each can play
 * and stop separately. The device has to be open before a buffer can be created, because the
 * target format is read from the running mixer. Playing records the channel used, and the playing
 * status is worked out from that channel and the chunk on it.
 */
#include "platform/sound_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/sdl/audio_mixer.h"
#include "platform/sdl/sdl_services.h"

namespace platform {

namespace {

class SdlSoundBuffer : public SoundBuffer {
 public:
  // Runs before the samples member is destroyed, so the mixer lets go of the memory before it can
  // be freed.
  ~SdlSoundBuffer() override {
    // Also halts any channel still playing this chunk; the samples are ours.
    if (chunk) Mix_FreeChunk(chunk);
  }
  std::shared_ptr<std::vector<uint8_t>> samples;
  Mix_Chunk* chunk = nullptr;
  int channel = -1;
};

class SdlSoundDevice : public SoundDevice {
 public:
  ~SdlSoundDevice() override { close(); }

  bool open() override {
    if (!opened_) opened_ = acquireMixer();
    return opened_;
  }

  // The flag pairs one releaseMixer with each successful acquireMixer, so closing twice, or
  // closing and then destroying, releases once.
  void close() override {
    if (!opened_) return;
    opened_ = false;
    releaseMixer();
  }

  SoundBuffer* createBuffer(const WaveFormat& format, const uint8_t* data, size_t size,
                            const std::string&) override {
    if (!opened_ || !isPlayableFormat(format, size)) return nullptr;
    int rate = 0, channels = 0;
    Uint16 mixFormat = 0;
    if (Mix_QuerySpec(&rate, &mixFormat, &channels) == 0) return nullptr;
    SDL_AudioCVT cvt;
    SDL_AudioFormat from = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(format.channels),
                          static_cast<int>(format.samplesPerSec), mixFormat,
                          static_cast<Uint8>(channels), rate) < 0)
      return nullptr;
    // Whole sample frames only; a trailing partial frame is not a sample.
    size_t bytes = size - size % format.blockAlign;
    // SDL counts lengths in int, so the enlarged size must fit one: with len_mult 8, at most
    // 268435455 bytes pass.
    if (cvt.len_mult < 1 || bytes > static_cast<size_t>(INT_MAX / cvt.len_mult)) return nullptr;
    // Conversion happens in place, so the vector starts at the largest size needed and is cut to
    // the real length afterwards.
    auto samples = std::make_shared<std::vector<uint8_t>>(bytes * cvt.len_mult);
    std::memcpy(samples->data(), data, bytes);
    if (cvt.needed) {
      cvt.buf = samples->data();
      cvt.len = static_cast<int>(bytes);
      if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
      samples->resize(static_cast<size_t>(cvt.len_cvt));
    } else {
      samples->resize(bytes);
    }
    // The chunk keeps a raw pointer into the vector, so it is made only after the last resize.
    return makeBuffer(samples);
  }

  SoundBuffer* duplicate(SoundBuffer* original) override {
    auto* from = static_cast<SdlSoundBuffer*>(original);
    if (!from) return nullptr;
    return makeBuffer(from->samples);
  }

  void play(SoundBuffer* buffer, int slot) override {
    auto* b = static_cast<SdlSoundBuffer*>(buffer);
    if (!b || isPlaying(b)) return;
    // A failed start stores -1, which isPlaying reads as not playing.
    b->channel = Mix_PlayChannel(slot, b->chunk, 0);
  }

  bool isPlaying(SoundBuffer* buffer) override {
    auto* b = static_cast<SdlSoundBuffer*>(buffer);
    if (!b || b->channel < 0) return false;
    // The channel alone is not enough: if a duplicate has since started on the same slot, the
    // channel is busy but holds the duplicate's chunk.
    return Mix_Playing(b->channel) && Mix_GetChunk(b->channel) == b->chunk;
  }

  void release(SoundBuffer* buffer) override { delete buffer; }

 private:
  // A chunk over shared samples: freeing it leaves the samples alone.
  static SoundBuffer* makeBuffer(const std::shared_ptr<std::vector<uint8_t>>& samples) {
    Mix_Chunk* chunk =
        Mix_QuickLoad_RAW(samples->data(), static_cast<Uint32>(samples->size()));
    if (!chunk) return nullptr;
    auto* b = new SdlSoundBuffer;
    b->samples = samples;
    b->chunk = chunk;
    return b;
  }

  bool opened_ = false;
};

}  // namespace

SoundDevice& sdlSoundDevice() {
  static SdlSoundDevice instance;
  return instance;
}

}  // namespace platform
