// Sound effects and the music piece of data/.
#pragma once

#include <string>
#include <vector>

namespace datagen {

struct SoundEffect {
  std::string name;            // file name without ".wav"
  std::vector<float> samples;  // mono, -1..1
};

// The mixer's own format (44.1 kHz, 16-bit, stereo), so loading a sound
// copies its samples without converting them.
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

std::vector<SoundEffect> makeSoundEffects();
bool writeWav(const SoundEffect& effect, const std::string& path);

// The standard MIDI file of the stage music.
std::string makeStageMusic();

}  // namespace datagen
