// The headless clock: time that moves only when a test or the program says so.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace platform {

// Headless clock: time moves only when a test advances it or when the
// program sleeps (a sleep advances the time by its length).
class HeadlessClock : public Clock {
 public:
  uint32_t milliseconds() override;
  void sleep(int ms) override;
  void sleepUntil(uint32_t base, double offset) override;
  void advance(double ms);
  void set(double ms);
  double now = 0.0;        // fractional, so 1000/60 per frame adds up exactly
  int64_t totalSlept = 0;  // sum of all sleeps, for pacing tests
  int sleepCalls = 0;
};

HeadlessClock& headlessClock();

}  // namespace platform
