#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "platform/posix/posix_services.h"

namespace platform {
namespace {

// A sleeping thread wakes up some tens of microseconds late, more on a busy
// machine; so a wait sleeps to a little before its deadline and spins the
// rest. How much before is learnt from this thread's own recent wake-ups:
// it follows a later wake-up at once and an earlier one slowly, plus a
// margin, and never more than kMostLeadNs. The spin is processor time, so
// it is kept to what the machine needs.
constexpr int64_t kMostLeadNs = 200000;
constexpr int64_t kMarginNs = 20000;

struct WakeUps {
  int64_t lateNs = 60000;  // a first guess, replaced after a few waits
  WakeUps() {
#ifdef __linux__
    // Timed sleeps may otherwise end up to 50 microseconds late by design,
    // so the kernel can wake several sleepers at once.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  }
  int64_t lead() const { return std::min(kMostLeadNs, lateNs + kMarginNs); }
  void note(int64_t late) {
    late = std::clamp<int64_t>(late, 0, kMostLeadNs);
    lateNs += late > lateNs ? (late - lateNs + 1) / 2 : -((lateNs - late) / 16);
  }
};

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
    thread_local WakeUps wakeUps;
    if (deadline - now > wakeUps.lead()) {
      const int64_t wake = deadline - wakeUps.lead();
      const timespec at{static_cast<time_t>(wake / 1000000000), static_cast<long>(wake % 1000000000)};
      // A signal cuts the sleep short; the deadline stays where it was.
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
      }
      wakeUps.note(monotonicNs() - wake);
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
