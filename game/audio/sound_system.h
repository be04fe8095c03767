// Sound effects by file name: 32 slots, extra voices for overlapping plays.
#pragma once
#include <cstdint>
#include <string>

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
  SoundSystem();
  virtual ~SoundSystem();
  // 0, or 1 when the sound output cannot be opened.
  int init(void* window);
  // 0 or an error code 1-8.
  int load(const char* file);
  void play(const char* file);
  void beginFrame();
  int findByName(const char* file) const;
  int claimSlot(bool forDuplicate);
  void releaseAll();

  platform::SoundDevice* device = nullptr;
  SoundSlot slots[kSlots];
  uint8_t muted = 0;
};

extern SoundSystem* soundSystem;
