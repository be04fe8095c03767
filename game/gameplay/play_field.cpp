#include "game/gameplay/play_field.h"
void PlayField::reset(int, int) {}  // stub
void PlayField::update() {}
void PlayField::readInput() {}
void PlayField::stepCountdown() {}
void PlayField::stepHitPause() {}
void PlayField::addScore(uint32_t) {}
