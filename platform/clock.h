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

Clock& clock();
HeadlessClock& headlessClock();

}  // namespace platform
