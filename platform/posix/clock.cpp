#include "platform/clock.h"

#include <cerrno>
#include <ctime>

#include "platform/posix/posix_services.h"

namespace platform {
namespace {

// The last stretch of a wait is spun rather than slept: a sleeping thread
// wakes up to some tens of microseconds late.
constexpr int64_t kSpinNs = 200000;

int64_t monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class SystemClock : public Clock {
 public:
  uint32_t milliseconds() override {
    const uint64_t ms = static_cast<uint64_t>(monotonicNs()) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps at 2^32
  }

  void sleepUntil(uint32_t base, double offset) override {
    const int64_t now = monotonicNs();
    // base on the full monotonic count: now's count less the (wrapping)
    // milliseconds since base.
    const uint32_t since = static_cast<uint32_t>(static_cast<uint64_t>(now) / 1000000u) - base;
    const int64_t baseMs = now / 1000000 - static_cast<int64_t>(since);
    const double left = static_cast<double>(baseMs - now / 1000000) + offset;
    if (!(left > 0.0)) return;
    if (left > 86400000.0) return;  // no wait is a day long: a broken schedule
    const int64_t deadline = baseMs * 1000000 + static_cast<int64_t>(offset * 1e6);
    if (deadline - now > kSpinNs) {
      const int64_t wake = deadline - kSpinNs;
      const timespec at{static_cast<time_t>(wake / 1000000000), static_cast<long>(wake % 1000000000)};
      // A signal cuts the sleep short; the deadline stays where it was.
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
      }
    }
    while (monotonicNs() < deadline) {
    }
  }

  void sleep(int ms) override {
    if (ms <= 0) return;
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // A signal cuts the sleep short; carry on with what remains.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

Clock& systemClock() {
  static SystemClock c;
  return c;
}

}  // namespace platform
