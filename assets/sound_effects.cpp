// Short effects made from oscillators, noise and envelopes. Each is scaled to
// the same peak so none clips and none is lost under the others.
#include "assets/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>

namespace datagen {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kDt = 1.0f / float(kSampleRate);

enum class Wave { Sine, Square, Saw, Triangle };

// Phase-accumulating oscillator, so pitch sweeps stay continuous.
struct Osc {
  float phase = 0.0f;
  float next(float freq, Wave w, float duty = 0.5f) {
    phase += freq * kDt;
    phase -= std::floor(phase);
    switch (w) {
      case Wave::Sine: return std::sin(kTwoPi * phase);
      case Wave::Square: return phase < duty ? 1.0f : -1.0f;
      case Wave::Saw: return 2.0f * phase - 1.0f;
      case Wave::Triangle: return 1.0f - 4.0f * std::fabs(phase - 0.5f);
    }
    return 0.0f;
  }
};

// Deterministic white noise.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  float next() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 23) - 1.0f;
  }
};

struct LowPass {
  float y = 0.0f;
  float next(float x, float cutoff) {
    float k = 1.0f - std::exp(-kTwoPi * std::min(cutoff, 9000.0f) * kDt);
    y += k * (x - y);
    return y;
  }
};

// Rises over `attack` seconds, then decays by e every `decay` seconds.
float envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Exponential glide from f0 to f1 over `time` seconds, then holds f1.
float glide(float t, float f0, float f1, float time) {
  float u = std::clamp(t / time, 0.0f, 1.0f);
  return f0 * std::pow(f1 / f0, u);
}

std::vector<float> render(float seconds, const std::function<float(float t)>& voice) {
  std::vector<float> out(size_t(seconds * kSampleRate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(float(i) * kDt);
  return out;
}

// Brings the peak to `level` of full scale (at most 0.85, so nothing clips)
// and smooths both ends against clicks.
std::vector<float> finish(std::vector<float> s, float level) {
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  if (peak > 0.0f)
    for (float& v : s) v *= std::min(level, 0.85f) / peak;
  const size_t in = std::min<size_t>(s.size(), kSampleRate / 1000), out = std::min<size_t>(s.size(), kSampleRate / 100);
  for (size_t i = 0; i < in; ++i) s[i] *= float(i) / float(in);
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(i) / float(out);
  return s;
}

// An explosion: filtered noise whose brightness falls, over a dropping thump.
std::vector<float> explosion(float seconds, float bright, float thumpHz, float decay, uint32_t seed) {
  Noise noise(seed);
  LowPass body, crackleFilter;
  Osc thump;
  return render(seconds, [=](float t) mutable {
    float cutoff = bright * std::exp(-t / (decay * 0.6f)) + 120.0f;
    float rumble = body.next(noise.next(), cutoff) * envelope(t, 0.004f, decay) * 2.2f;
    float boom = thump.next(glide(t, thumpHz, 32.0f, decay), Wave::Sine) * envelope(t, 0.002f, decay * 0.55f);
    float n = noise.next();
    float crackle = (std::fabs(n) > 0.985f ? n : 0.0f) * envelope(t, 0.01f, decay * 0.8f) * 2.0f;
    // Driven into a soft limit: dense and heavy instead of one sharp peak.
    return std::tanh(1.8f * (rumble + boom * 0.9f + crackleFilter.next(crackle, 4000.0f)));
  });
}

// Notes one after another, each a short plucked tone.
std::vector<float> arpeggio(const std::vector<float>& freqs, float step, float ring, Wave w, float duty = 0.5f) {
  float seconds = step * float(freqs.size() - 1) + ring * 4.0f;
  std::vector<Osc> oscs(freqs.size());
  return render(seconds, [=](float t) mutable {
    float sum = 0.0f;
    for (size_t k = 0; k < freqs.size(); ++k) {
      float local = t - step * float(k);
      if (local < 0.0f) continue;
      sum += oscs[k].next(freqs[k], w, duty) * envelope(local, 0.003f, ring) * 0.6f;
    }
    return sum;
  });
}

}  // namespace

std::vector<SoundEffect> makeSoundEffects() {
  std::vector<SoundEffect> fx;
  // Plain tones sound louder than noise at the same peak: those get less.
  auto add = [&fx](const char* name, std::vector<float> s, float level = 0.85f) {
    fx.push_back({name, finish(std::move(s), level)});
  };

  // The ball is let go: a quick rising whoosh.
  {
    Osc o;
    Noise n(11);
    LowPass lp;
    add("arrow01", render(0.22f, [=](float t) mutable {
          float f = glide(t, 260.0f, 1400.0f, 0.16f);
          float tone = o.next(f, Wave::Square, 0.3f) * 0.35f;
          float air = lp.next(n.next(), f * 2.0f) * 1.2f;
          return (tone + air) * envelope(t, 0.02f, 0.07f);
        }));
  }
  add("bom15", explosion(1.3f, 5200.0f, 110.0f, 0.42f, 15));   // big fever bomb
  add("bom18", explosion(2.2f, 3800.0f, 80.0f, 0.75f, 18));    // the overheat: long and heavy
  add("bom19_b", explosion(0.7f, 7000.0f, 150.0f, 0.2f, 19));  // smaller fever bomb
  // Two targets bounce: a round bloop that bends up.
  {
    Osc o;
    add("buble02", render(0.14f, [=](float t) mutable {
          float f = glide(t, 380.0f, 950.0f, 0.09f) * (1.0f + 0.04f * std::sin(kTwoPi * 45.0f * t));
          return o.next(f, Wave::Sine) * envelope(t, 0.004f, 0.045f);
        }), 0.7f);
  }
  // A target breaks: a crunch of noise over a falling buzz.
  {
    Osc o;
    Noise n(8);
    LowPass lp;
    add("crash08", render(0.35f, [=](float t) mutable {
          float buzz = o.next(glide(t, 900.0f, 90.0f, 0.2f), Wave::Square, 0.4f) * envelope(t, 0.002f, 0.08f) * 0.5f;
          float grit = lp.next(n.next(), glide(t, 7000.0f, 600.0f, 0.25f)) * envelope(t, 0.001f, 0.09f) * 1.4f;
          return buzz + grit;
        }));
  }
  // Menu choices: a bright two-note confirm, a softer one for the ranking.
  add("cursor27", arpeggio({987.8f, 1480.0f}, 0.07f, 0.06f, Wave::Square, 0.25f), 0.6f);
  add("cursor28", arpeggio({659.3f, 880.0f}, 0.06f, 0.05f, Wave::Triangle), 0.7f);
  // Time up: a long slide down with a wobble.
  {
    Osc o, o2;
    add("fall05", render(1.1f, [=](float t) mutable {
          float f = glide(t, 880.0f, 110.0f, 1.0f) * (1.0f + 0.03f * std::sin(kTwoPi * 7.0f * t));
          float s = o.next(f, Wave::Square, 0.5f) * 0.4f + o2.next(f * 0.5f, Wave::Triangle) * 0.5f;
          return s * (t < 0.9f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.9f) / 0.2f));
        }), 0.55f);
  }
  // The field freezes: a glassy shimmer over a hiss.
  {
    std::vector<Osc> bells(4);
    Noise n(9);
    LowPass lp;
    const float ratios[4] = {1.0f, 1.5f, 2.01f, 2.98f};
    add("freeze09", render(0.9f, [=](float t) mutable {
          float s = 0.0f;
          for (int k = 0; k < 4; ++k)
            s += bells[k].next(1760.0f * ratios[k], Wave::Sine) * envelope(t, 0.005f, 0.25f / float(k + 1)) *
                 (0.6f + 0.4f * std::sin(kTwoPi * (18.0f + 5.0f * k) * t));
          float white = n.next();
          float hiss = (white - lp.next(white, 5000.0f)) * envelope(t, 0.05f, 0.3f) * 0.8f;
          return s * 0.4f + hiss;
        }));
  }
  // A hot target goes: a hard shot with a fast pitch drop.
  {
    Osc o;
    Noise n(17);
    LowPass lp;
    add("gun17", render(0.4f, [=](float t) mutable {
          float tone = o.next(glide(t, 1200.0f, 60.0f, 0.12f), Wave::Sine) * envelope(t, 0.001f, 0.1f);
          float blast = lp.next(n.next(), glide(t, 8000.0f, 300.0f, 0.3f)) * envelope(t, 0.001f, 0.06f) * 2.0f;
          return tone + blast;
        }));
  }
  // The ball hits a wall: a short metallic ping (it happens often).
  {
    Osc a, b;
    add("open39", render(0.16f, [=](float t) mutable {
          return (a.next(1320.0f, Wave::Sine) + 0.6f * b.next(2930.0f, Wave::Sine) * envelope(t, 0.001f, 0.02f)) *
                 envelope(t, 0.001f, 0.04f);
        }), 0.75f);
  }
  // The ball is lost: a sad falling warble.
  {
    Osc o;
    add("pyoro34", render(0.75f, [=](float t) mutable {
          float f = glide(t, 700.0f, 180.0f, 0.7f) * (1.0f + 0.06f * std::sin(kTwoPi * 11.0f * t));
          return o.next(f, Wave::Triangle) * envelope(t, 0.01f, 0.3f);
        }), 0.7f);
  }
  // An item is hit: a zap.
  {
    Osc o;
    add("shoot14", render(0.16f, [=](float t) mutable {
          return o.next(glide(t, 2000.0f, 280.0f, 0.12f), Wave::Square, 0.5f) * envelope(t, 0.001f, 0.05f);
        }), 0.6f);
  }
  // Fever starts: a rising warp with a sweeping phaser.
  {
    Osc a, b, lfo;
    add("warp00", render(1.0f, [=](float t) mutable {
          float f = glide(t, 150.0f, 1800.0f, 0.9f);
          float wob = 1.0f + 0.5f * lfo.next(6.0f + 10.0f * t, Wave::Sine);
          float s = a.next(f, Wave::Saw) * 0.5f + b.next(f * 1.007f * wob, Wave::Saw) * 0.4f;
          return s * (t < 0.8f ? std::min(1.0f, t / 0.05f) : std::max(0.0f, 1.0f - (t - 0.8f) / 0.2f));
        }), 0.55f);
  }
  // A level brings a giant: a bell with inharmonic partials.
  {
    std::vector<Osc> partials(5);
    const float ratios[5] = {1.0f, 2.0f, 2.76f, 5.4f, 8.93f};
    const float amps[5] = {1.0f, 0.6f, 0.5f, 0.25f, 0.12f};
    add("bell02", render(1.4f, [=](float t) mutable {
          float s = 0.0f;
          for (int k = 0; k < 5; ++k)
            s += partials[k].next(784.0f * ratios[k], Wave::Sine) * amps[k] * envelope(t, 0.002f, 0.5f / (1.0f + k));
          return s;
        }));
  }
  // The ball turns giant: a power-up run up the major chord.
  add("cursor34", arpeggio({523.3f, 659.3f, 784.0f, 1046.5f, 1318.5f}, 0.05f, 0.07f, Wave::Square, 0.35f), 0.6f);
  // An item breaks: a cute chirp up and back down.
  {
    Osc o;
    add("pyoro57_a", render(0.22f, [=](float t) mutable {
          float f = t < 0.08f ? glide(t, 800.0f, 1700.0f, 0.08f) : glide(t - 0.08f, 1700.0f, 1100.0f, 0.1f);
          return o.next(f, Wave::Triangle) * envelope(t, 0.004f, 0.07f);
        }), 0.7f);
  }
  return fx;
}

bool writeWav(const SoundEffect& effect, const std::string& path) {
  std::string s;
  auto put16 = [&s](uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8 & 0xFF));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const uint32_t frameBytes = 2 * kChannels;
  const uint32_t dataBytes = uint32_t(effect.samples.size()) * frameBytes;
  s += "RIFF";
  put32(36 + dataBytes);
  s += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(kChannels);
  put32(kSampleRate);
  put32(kSampleRate * frameBytes);
  put16(frameBytes);
  put16(16);
  s += "data";
  put32(dataBytes);
  for (float v : effect.samples) {
    long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    // The same sample on every channel: the effects sit in the middle.
    for (int c = 0; c < kChannels; ++c) put16(uint32_t(uint16_t(int16_t(q))));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(s.data(), std::streamsize(s.size()));
  f.close();
  return bool(f);
}

}  // namespace datagen
