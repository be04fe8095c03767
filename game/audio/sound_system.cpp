#include "game/audio/sound_system.h"
SoundSystem::SoundSystem() {}  // stub
SoundSystem::~SoundSystem() {}
int SoundSystem::init(void*) { return 0; }
int SoundSystem::load(const char*) { return 0; }
void SoundSystem::play(const char*) {}
void SoundSystem::beginFrame() {}
int SoundSystem::findByName(const char*) const { return -1; }
int SoundSystem::claimSlot(bool) { return -1; }
void SoundSystem::releaseAll() {}
