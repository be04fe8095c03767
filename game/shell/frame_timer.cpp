#include "game/shell/frame_timer.h"
FrameTimer::FrameTimer(void* window) { ownerWindow = window; }
void FrameTimer::signalEvent() {}
void FrameTimer::resetEvent() {}
FrameTimer::~FrameTimer() {}
bool FrameTimer::claimSingleInstance(const char* name) { return instanceMutex.claim(name); }
void FrameTimer::sleepMs(int) {}
void FrameTimer::paceFrame(int) {}
void FrameTimer::restartPacing(int) {}
int FrameTimer::nextRandom() {
  ++randomCalls;
  randomState = static_cast<int32_t>(static_cast<uint32_t>(randomState) * 2100005341u + 1u);
  return (static_cast<uint32_t>(randomState) >> 16) & 0x7FFF;
}
void FrameTimer::setSeed(int32_t seed) { randomState = seed; }
