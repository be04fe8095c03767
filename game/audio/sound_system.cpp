#include "game/audio/sound_system.h"

#include <vector>

#include "game/audio/wave_file.h"
#include "platform/files.h"
#include "platform/sound_device.h"

namespace {

// The name of a slot that holds an extra voice of some sound.
constexpr const char* kDupeName = "DupeWave";

// The longest sound file read: a minute and a half of CD-quality stereo, far
// more than any effect needs.
constexpr size_t kMaxWaveBytes = 16u << 20;

}  // namespace

SoundSystem::SoundSystem() {}

SoundSystem::~SoundSystem() {
  // The buffers go back to the device while it is still open, so this comes before close.
  releaseAll();
  if (device) device->close();
}

int SoundSystem::init(void*) {
  platform::SoundDevice& out = platform::soundDevice();
  if (!out.open()) return 1;
  device = &out;
  for (SoundSlot& slot : slots) {
    slot.name.clear();
    slot.startedThisFrame = 0;
  }
  return 0;
}

int SoundSystem::load(const char* file) {
  if (!file) return 1;
  if (findByName(file) >= 0) return 0;
  int index = claimSlot(false);
  if (index < 0) return kNoFreeSlot;
  auto read = platform::readFile(file, kMaxWaveBytes);
  if (!read) return 1;
  const std::vector<uint8_t>& bytes = *read;
  WaveData wave;
  if (int code = parseWave(bytes, wave)) return code;
  platform::SoundBuffer* buffer =
      device ? device->createBuffer(wave.format, bytes.data() + wave.dataOffset, wave.dataSize, file)
             : nullptr;
  if (!buffer) return 7;
  SoundSlot& slot = slots[index];
  slot.buffer = buffer;
  slot.name = file;
  slot.startedThisFrame = 0;
  return 0;
}

void SoundSystem::play(const char* file) {
  if (muted || !file) return;
  int index = findByName(file);
  if (index < 0) {
    if (hasFailed(file)) return;
    if (int code = load(file); code != 0) {
      // Not read again at every hit: a file that did not load stays silent
      // for the run. (With every slot taken, a later hit may find one free.)
      if (code != kNoFreeSlot) failedFiles.emplace_back(file);
      return;
    }
    index = findByName(file);
    if (index < 0) return;
  }
  SoundSlot& slot = slots[index];
  // A burst of the same sound in one frame starts it only once.
  if (slot.startedThisFrame || !slot.buffer) return;
  if (!device->isPlaying(slot.buffer)) {
    device->play(slot.buffer, index);
    slot.startedThisFrame = 1;
    return;
  }
  // Still sounding: an extra voice over the same samples overlaps it.
  int d = claimSlot(true);
  if (d < 0) return;
  platform::SoundBuffer* voice = device->duplicate(slot.buffer);
  if (!voice) return;
  SoundSlot& extra = slots[d];
  extra.buffer = voice;
  extra.name = kDupeName;
  device->play(voice, d);
  extra.startedThisFrame = 1;
}

bool SoundSystem::hasFailed(const char* file) const {
  for (const std::string& name : failedFiles)
    if (name == file) return true;
  return false;
}

void SoundSystem::beginFrame() {
  for (SoundSlot& slot : slots) slot.startedThisFrame = 0;
}

int SoundSystem::findByName(const char* file) const {
  if (!file || !*file) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (slots[i].name == file) return i;
  return -1;
}

// Tries three kinds of slot in turn: unnamed, named but without a buffer, then one whose buffer
// has stopped, which is released here. Gives -1 when none qualifies.
int SoundSystem::claimSlot(bool forDuplicate) {
  for (int i = 0; i < kSlots; ++i)
    if (slots[i].name.empty()) return i;
  for (int i = 0; i < kSlots; ++i)
    if (!slots[i].buffer) return i;
  for (int i = 0; i < kSlots; ++i) {
    SoundSlot& slot = slots[i];
    if (device && device->isPlaying(slot.buffer)) continue;
    // An extra voice may replace only another extra voice, so overlapping plays do not push out
    // loaded sounds; a load may replace either.
    if (forDuplicate && slot.name != kDupeName) continue;
    if (device) device->release(slot.buffer);
    slot.buffer = nullptr;
    slot.name.clear();
    return i;
  }
  return -1;
}

void SoundSystem::releaseAll() {
  for (SoundSlot& slot : slots) {
    if (slot.buffer && device) device->release(slot.buffer);
    slot.buffer = nullptr;
    slot.name.clear();
  }
}
