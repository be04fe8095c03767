// Plays a sound or the music through the real sound device, for the
// end-to-end check that they reach the output (run with SDL's disk driver).
//   audio_probe sound DIR          a 440 Hz tone of half a second
//   audio_probe music DIR          a one-second piece, held for four seconds
//   audio_probe music-missing DIR  a MIDI file that is not there
//   audio_probe peak FILE FROM     largest 16-bit sample from FROM (0..1) of the file on
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "audio/wav_builder.h"
#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "platform/sound_device.h"

namespace {

using Bytes = std::vector<uint8_t>;
using wav::operator+;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int fail(const std::string& why) {
  std::fprintf(stderr, "audio_probe: %s\n", why.c_str());
  return 1;
}

Bytes tone() {
  Bytes data;
  const int rate = 22050;
  for (int i = 0; i < rate / 2; ++i) {
    double v = 12000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate);
    wav::put16(data, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return wav::form("WAVE", wav::chunk("fmt ", wav::format(1, rate, 16)) + wav::chunk("data", data));
}

// One short note and a rest, one second in all at 120 beats a minute.
Bytes piece() {
  Bytes track = {
      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us per beat
      0x00, 0xC0, 0x00,                          // piano
      0x00, 0x90, 0x45, 0x70,                    // A4 on
      0x30, 0x80, 0x45, 0x00,                    // off after an eighth
      0x81, 0x10, 0xFF, 0x2F, 0x00,              // end after the rest
  };
  Bytes midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  for (int i = 3; i >= 0; --i) midi.push_back(static_cast<uint8_t>(track.size() >> (8 * i)));
  return midi + track;
}

int playSound() {
  wav::write("data/probe.wav", tone());
  SoundSystem sounds;
  if (int code = sounds.init(nullptr)) return fail("sound init " + std::to_string(code));
  sounds.play("data/probe.wav");
  int slot = sounds.findByName("data/probe.wav");
  if (slot < 0) return fail("probe.wav not loaded");
  for (int i = 0; i < 500 && sounds.device->isPlaying(sounds.slots[slot].buffer); ++i) sleepMs(10);
  if (sounds.device->isPlaying(sounds.slots[slot].buffer)) return fail("sound never ended");
  sleepMs(100);
  return 0;
}

int playMusic(bool present) {
  if (present) wav::write("data/Stage1.mid", piece());
  int opened = musicPlayer.open("data/Stage1.mid");
  int played = musicPlayer.play();
  std::printf("open %d play %d\n", opened, played);
  if (present && (opened != 0 || played != 0)) return fail("music did not start");
  if (!present && (opened != 1 || played != 1)) return fail("missing music reported success");
  sleepMs(present ? 4000 : 300);
  musicPlayer.stop();
  musicPlayer.close();
  return 0;
}

int peak(const char* file, double from) {
  std::ifstream in(file, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = static_cast<size_t>(bytes.size() * from) & ~size_t{1};
  int best = 0;
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    int v = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
    best = std::max(best, std::abs(v));
  }
  std::printf("%d\n", best);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::install(platform::realBackend());
  if (argc < 3) return fail("usage: audio_probe sound|music|music-missing DIR | peak FILE FROM");
  std::string mode = argv[1];
  if (mode == "peak") return peak(argv[2], argc > 3 ? std::atof(argv[3]) : 0.0);
  std::filesystem::current_path(argv[2]);
  if (mode == "sound") return playSound();
  if (mode == "music") return playMusic(true);
  if (mode == "music-missing") return playMusic(false);
  return fail("unknown mode " + mode);
}
