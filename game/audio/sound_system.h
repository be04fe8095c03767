// Sound effects by file name: 32 slots, extra voices for overlapping plays.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class SoundDevice;
class SoundBuffer;
}  // namespace platform

class SoundSlot {
 public:
  virtual ~SoundSlot() = default;
  platform::SoundBuffer* buffer = nullptr;
  std::string name;
  uint8_t startedThisFrame = 0;
};

class SoundSystem {
 public:
  static constexpr int kSlots = 32;
  // The load code when every slot holds a sound that is still playing.
  static constexpr int kNoFreeSlot = 8;
  SoundSystem();
  virtual ~SoundSystem();
  // 0, or 1 when the sound output cannot be opened.
  int init(void* window);
  // 0 or an error code 1-8.
  int load(const char* file);
  void play(const char* file);
  void beginFrame();
  int findByName(const char* file) const;
  // True when a play of this file has already failed to load it.
  bool hasFailed(const char* file) const;
  int claimSlot(bool forDuplicate);
  void releaseAll();

  platform::SoundDevice* device = nullptr;
  SoundSlot slots[kSlots];
  uint8_t muted = 0;
  // The files a play could not load, in the order they failed.
  std::vector<std::string> failedFiles;
};

extern SoundSystem* soundSystem;
