#include "platform/clock.h"

#include <cerrno>
#include <ctime>

#include "platform/posix/posix_services.h"

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  uint32_t milliseconds() override {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    uint64_t ms = static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps at 2^32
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
