// The sound device of the web backend. Each buffer's samples are turned once
// into floats, the form of a WebAudio buffer; a play is queued for the page,
// which plays it on its own when the viewer's sound is on. Whether a buffer
// still plays is counted on the play's clock from its length, so the game
// sees the same answers at any speed the page runs it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/web/web_services.h"

namespace platform {
namespace {

struct Samples {
  int id = 0;
  int channels = 1;
  int rate = 0;
  std::vector<float> values;  // interleaved frames
  double lengthMs = 0.0;
};

class WebBuffer : public SoundBuffer {
 public:
  std::shared_ptr<const Samples> samples;
  bool started = false;
  uint32_t startedAt = 0;
};

struct Play {
  int samples;
  int slot;
};

class WebSoundDevice : public SoundDevice {
 public:
  bool open() override { return true; }
  // The page forgets its copies of the samples when it starts a run again.
  void close() override {
    plays.clear();
    all.clear();
  }

  SoundBuffer* createBuffer(const WaveFormat& format, const uint8_t* data, size_t size,
                            const std::string&) override {
    if (!isPlayableFormat(format, size)) return nullptr;
    auto s = std::make_shared<Samples>();
    s->id = ++lastId;
    s->channels = format.channels;
    s->rate = int(format.samplesPerSec);
    const size_t frames = size / format.blockAlign;
    s->values.resize(frames * format.channels);
    for (size_t i = 0; i < s->values.size(); ++i) {
      if (format.bitsPerSample == 8) {
        s->values[i] = (float(data[i]) - 128.0f) / 128.0f;
      } else {
        const int16_t v = int16_t(uint16_t(data[2 * i]) | uint16_t(data[2 * i + 1]) << 8);
        s->values[i] = float(v) / 32768.0f;
      }
    }
    s->lengthMs = double(frames) * 1000.0 / double(s->rate);
    all.push_back(s);
    auto* b = new WebBuffer;
    b->samples = s;
    return b;
  }

  SoundBuffer* duplicate(SoundBuffer* original) override {
    auto* o = static_cast<WebBuffer*>(original);
    if (!o) return nullptr;
    auto* b = new WebBuffer;
    b->samples = o->samples;
    return b;
  }

  void play(SoundBuffer* buffer, int slot) override {
    auto* b = static_cast<WebBuffer*>(buffer);
    if (!b || isPlaying(b)) return;
    b->started = true;
    b->startedAt = clock().milliseconds();
    plays.push_back({b->samples->id, slot});
  }

  bool isPlaying(SoundBuffer* buffer) override {
    auto* b = static_cast<WebBuffer*>(buffer);
    return b && b->started && double(clock().milliseconds() - b->startedAt) < b->samples->lengthMs;
  }

  void release(SoundBuffer* buffer) override { delete static_cast<WebBuffer*>(buffer); }

  const Samples* find(int id) const {
    for (const auto& s : all)
      if (s->id == id) return s.get();
    return nullptr;
  }

  std::vector<Play> plays;
  // Every buffer's samples until the device closes, for the page.
  std::vector<std::shared_ptr<const Samples>> all;
  int lastId = 0;
};

WebSoundDevice& device() {
  static WebSoundDevice d;
  return d;
}

}  // namespace

SoundDevice& webSoundDevice() { return device(); }

}  // namespace platform

// For the page, between frames: the plays asked since it last looked, and the
// samples they play (interleaved floats of the given channels and rate).
extern "C" int vxSoundPlays() { return int(platform::device().plays.size()); }
extern "C" int vxSoundPlaySamples(int i) { return platform::device().plays.at(size_t(i)).samples; }
extern "C" int vxSoundPlaySlot(int i) { return platform::device().plays.at(size_t(i)).slot; }
extern "C" void vxSoundClearPlays() { platform::device().plays.clear(); }
extern "C" const float* vxSoundSamples(int id) {
  const auto* s = platform::device().find(id);
  return s ? s->values.data() : nullptr;
}
extern "C" int vxSoundFrames(int id) {
  const auto* s = platform::device().find(id);
  return s ? int(s->values.size() / size_t(s->channels)) : 0;
}
extern "C" int vxSoundChannels(int id) {
  const auto* s = platform::device().find(id);
  return s ? s->channels : 0;
}
extern "C" int vxSoundRate(int id) {
  const auto* s = platform::device().find(id);
  return s ? s->rate : 0;
}
