// The scripted mouse of the tests and the replay checker.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/mouse.h"

namespace platform {

// Scripted mouse: read() takes the front of the queue; with nothing queued
// it reads acquired and still.
class HeadlessMouse : public Mouse {
 public:
  struct Step {
    int32_t dx = 0, dy = 0;
    uint8_t buttons = 0;
    bool focused = true;
    int32_t wheel = 0;
  };
  bool init(void* window) override;
  MouseReading read() override;
  void acquire() override;
  void release() override;
  void push(int32_t dx, int32_t dy, uint8_t buttons = 0, bool focused = true);
  std::deque<Step> steps;
  bool initFails = false;
  int initCalls = 0, reads = 0, acquires = 0, releases = 0;
};

HeadlessMouse& headlessMouse();

}  // namespace platform
