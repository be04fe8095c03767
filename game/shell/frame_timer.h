// Frame pacing against an absolute schedule, the single-instance claim, and
// the one random source of a play.
#pragma once
#include <cstdint>

#include "platform/instance_lock.h"

class FrameTimer {
 public:
  explicit FrameTimer(void* window);
  virtual void signalEvent();
  virtual void resetEvent();
  virtual ~FrameTimer();

  // True when another process already holds the instance name.
  bool claimSingleInstance(const char* name);
  void sleepMs(int ms);
  void paceFrame(int fps);
  void restartPacing(int fps);
  // A schedule from now whose first frame is due at once and the next one
  // 1/fps s later: a picture that is ready is shown without a wait.
  void startPacingNow();
  int nextRandom();
  void setSeed(int32_t seed);

  platform::InstanceLock instanceMutex;
  uint32_t baseTime = 0;
  double nextFrameTime = 0.0;
  int32_t randomState = 0;
  // Number of nextRandom calls so far; lets tests compare draw sequences.
  uint64_t randomCalls = 0;
};

extern FrameTimer* frameTimer;
// The game window handle the frame timer was given; owner of asset boxes.
extern void* ownerWindow;
