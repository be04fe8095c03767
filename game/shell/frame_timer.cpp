#include "game/shell/frame_timer.h"

#include <cstdlib>
#include <ctime>

#include "platform/clock.h"

namespace {
// Truncates toward zero; values beyond the int range saturate.
int toIntSaturated(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
}  // namespace

FrameTimer::FrameTimer(void* window) {
  ownerWindow = window;
  // The C library generator only makes new seeds; the play never draws from it.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  randomState = 0;
}

// The wake event is only ever waited on with a time-out, so the wait is a
// plain sleep; the pair stays as the object's own hooks around it.
void FrameTimer::signalEvent() {}
void FrameTimer::resetEvent() {}

FrameTimer::~FrameTimer() { instanceMutex.release(); }

bool FrameTimer::claimSingleInstance(const char* name) { return instanceMutex.claim(name); }

void FrameTimer::sleepMs(int ms) {
  if (ms < 0) return;
  resetEvent();
  if (ms > 0) platform::clock().sleep(ms);
  signalEvent();
}

void FrameTimer::paceFrame(int fps) {
  // Unsigned difference, so a wrap of the millisecond clock is harmless.
  uint32_t elapsedMs = platform::clock().milliseconds() - baseTime;
  double elapsed = static_cast<double>(elapsedMs);
  // Waits for the frame's moment itself, not for a whole number of
  // milliseconds from now; a frame already late does not wait.
  if (toIntSaturated(nextFrameTime - elapsed) >= 0) {
    resetEvent();
    platform::clock().sleepUntil(baseTime, nextFrameTime);
    signalEvent();
  }
  // Absolute schedule: a late frame is not re-based, later frames catch up.
  nextFrameTime += 1000.0 / fps;
}

void FrameTimer::restartPacing(int fps) {
  baseTime = platform::clock().milliseconds();
  nextFrameTime = 1000.0 / fps;
}

void FrameTimer::startPacingNow() {
  baseTime = platform::clock().milliseconds();
  nextFrameTime = 0.0;
}

int FrameTimer::nextRandom() {
  ++randomCalls;
  randomState = static_cast<int32_t>(static_cast<uint32_t>(randomState) * 2100005341u + 1u);
  return (static_cast<uint32_t>(randomState) >> 16) & 0x7FFF;
}

void FrameTimer::setSeed(int32_t seed) { randomState = seed; }
