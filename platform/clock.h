// Milliseconds as a wrapping unsigned 32-bit count, a millisecond sleep, and
// a wait for a moment on that count.
#pragma once
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds from a monotonic clock, wrapping at 2^32.
  virtual uint32_t milliseconds() = 0;
  // Sleeps for ms milliseconds; ms <= 0 returns at once.
  virtual void sleep(int ms) = 0;
  // Waits until the count reaches base + offset (offset in fractions of a
  // millisecond, from the moment the count read base); a moment already
  // past returns at once. The real clock sleeps to that deadline and spins
  // the last fraction; the headless one sleeps the whole milliseconds left.
  virtual void sleepUntil(uint32_t base, double offset) = 0;
};

Clock& clock();

}  // namespace platform
