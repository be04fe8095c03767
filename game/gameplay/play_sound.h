// Sound cues of a play. A replay check runs the play without any sound
// system, so a missing one is simply silent.
#pragma once
#include "game/audio/sound_system.h"

inline void playSound(const char* file) {
  if (soundSystem) soundSystem->play(file);
}
