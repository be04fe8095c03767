/*
 * Simulated time: readings truncate one fractional counter, and sleeping moves it forward at once
 * instead of blocking.
 */
#include "platform/headless/clock.h"

namespace platform {

// Cast through int64_t so that a count past 32 bits wraps.
uint32_t HeadlessClock::milliseconds() { return static_cast<uint32_t>(static_cast<int64_t>(now)); }
void HeadlessClock::sleep(int ms) {
  if (ms > 0) {
    now += ms;
    totalSlept += ms;
  }
  ++sleepCalls;
}
void HeadlessClock::sleepUntil(uint32_t base, double offset) {
  // Whole milliseconds, truncated: the waits the play's pacing rules count.
  const double left = offset - static_cast<double>(milliseconds() - base);
  // With now 16.7, base 0 and offset 33.4, left is 17.4 and the sleep 17.
  if (left >= 1.0) sleep(left >= 2147483647.0 ? 2147483647 : static_cast<int>(left));
}
void HeadlessClock::advance(double ms) { now += ms; }
void HeadlessClock::set(double ms) { now = ms; }

HeadlessClock& headlessClock() {
  static HeadlessClock c;
  return c;
}

}  // namespace platform
