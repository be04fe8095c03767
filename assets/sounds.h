// Sound effects and the music piece of data/.
#pragma once

#include <string>
#include <vector>

namespace datagen {

struct SoundEffect {
  std::string name;            // file name without ".wav"
  std::vector<float> samples;  // mono, -1..1
};

constexpr int kSampleRate = 22050;

std::vector<SoundEffect> makeSoundEffects();
bool writeWav(const SoundEffect& effect, const std::string& path);

// The standard MIDI file of the stage music.
std::string makeStageMusic();

}  // namespace datagen
