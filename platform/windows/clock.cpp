// The Windows clock: the system's millisecond count, made exact to the
// millisecond with timeBeginPeriod(1), and sleeps on a high-resolution
// waitable timer so a frame's wait ends when it should, not a tick later.
#include "platform/clock.h"

#include <windows.h>
#include <timeapi.h>

#include "platform/windows/win32_services.h"

namespace platform {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

class WindowsClock : public Clock {
 public:
  WindowsClock() {
    timeBeginPeriod(1);
    // Windows before 10 (1803) knows no high-resolution timer; an ordinary
    // one then keeps the 1 ms period asked for above.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  ~WindowsClock() override {
    if (timer_) CloseHandle(timer_);
    timeEndPeriod(1);
  }

  uint32_t milliseconds() override { return timeGetTime(); }  // wraps at 2^32

  void sleep(int ms) override {
    if (ms <= 0) return;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;  // relative, in 100 ns steps
    if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer_, INFINITE);
      return;
    }
    Sleep(static_cast<DWORD>(ms));
  }

  void sleepUntil(uint32_t base, double offset) override {
    LARGE_INTEGER frequency, start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // The milliseconds left: offset less those gone since the count read base.
    const double left = offset - static_cast<double>(static_cast<uint32_t>(timeGetTime() - base));
    if (!(left > 0.0)) return;
    if (left > 86400000.0) return;  // no wait is a day long: a broken schedule
    const LONGLONG deadline =
        start.QuadPart + static_cast<LONGLONG>(left * static_cast<double>(frequency.QuadPart) / 1000.0);
    // Sleep on the timer to shortly before the moment, then spin the rest.
    const double sleepMs = left - kSpinMs;
    if (sleepMs > 0.0 && timer_) {
      LARGE_INTEGER due;
      due.QuadPart = -static_cast<LONGLONG>(sleepMs * 10000.0);  // relative, in 100 ns steps
      if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer_, INFINITE);
    }
    for (LARGE_INTEGER now;;) {
      QueryPerformanceCounter(&now);
      if (now.QuadPart >= deadline) break;
    }
  }

 private:
  static constexpr double kSpinMs = 0.2;
  HANDLE timer_ = nullptr;
};

}  // namespace

Clock& win32Clock() {
  static WindowsClock c;
  return c;
}

}  // namespace platform
