/*
 * Keeps a time that moves only when told to; sleep advances it without waiting.
 */
#include "platform/clock.h"

namespace platform {

// Going through int64_t makes the count wrap at 32 bits: 4294967297 reads as 1.
uint32_t HeadlessClock::milliseconds() { return static_cast<uint32_t>(static_cast<int64_t>(now)); }
void HeadlessClock::sleep(int ms) {
  if (ms > 0) {
    now += ms;
    totalSlept += ms;
  }
  ++sleepCalls;
}
void HeadlessClock::advance(double ms) { now += ms; }
void HeadlessClock::set(double ms) { now = ms; }

HeadlessClock& headlessClock() {
  static HeadlessClock c;
  return c;
}

}  // namespace platform
