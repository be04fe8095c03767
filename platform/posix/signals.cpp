#include "platform/posix/signals.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

void (*endHook)() = nullptr;
void (*forcedEndHook)() = nullptr;
void (*crashHook)() = nullptr;
std::atomic<bool> crashing{false};
// The first end signal's number; 0 until one arrives.
std::atomic<int> endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from signal handlers");

[[noreturn]] void forceEnd() {
  // Only once: the hook may take a while (the mode guard runs xrandr), and a
  // signal arriving meanwhile must not start it again.
  static std::atomic<bool> ending{false};
  if (!ending.exchange(true) && forcedEndHook) forcedEndHook();
  _exit(128 + endSignal.load());
}

void onDeadline(int) {
  if (endSignal.load() != 0) forceEnd();
}

void onEndSignal(int signal) {
  int none = 0;
  if (!endSignal.compare_exchange_strong(none, signal)) forceEnd();  // asked twice
  if (endHook) endHook();
  // The normal end has until the deadline; the alarm then ends it here.
  itimerval deadline{};
  deadline.it_value.tv_sec = kEndDeadlineMs / 1000;
  deadline.it_value.tv_usec = (kEndDeadlineMs % 1000) * 1000;
  setitimer(ITIMER_REAL, &deadline, nullptr);
}

void onCrashSignal(int signal) {
  // One crash handled; a second fault inside the hook ends things at once,
  // and so does an alarm if the hook hangs (with its default action: the
  // end deadline's handler is taken off first).
  if (!crashing.exchange(true) && crashHook) {
    ::signal(SIGALRM, SIG_DFL);
    alarm(3);
    crashHook();
  }
  // The handler was reset to the default: the signal now ends the program.
  raise(signal);
}

}  // namespace

void watchEndSignals(void (*onEnd)(), void (*onForcedEnd)()) {
  endHook = onEnd;
  forcedEndHook = onForcedEnd;
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call blocked when the signal comes returns (EINTR), so
  // the code around it can see the request instead of waiting on.
  action.sa_flags = 0;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
  struct sigaction alarmAction {};
  alarmAction.sa_handler = onDeadline;
  sigemptyset(&alarmAction.sa_mask);
  sigaction(SIGALRM, &alarmAction, nullptr);
}

void watchCrashSignals(void (*onCrash)()) {
  crashHook = onCrash;
  // A stack overflow leaves no stack for the handler: it gets one of its own.
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = onCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &action, nullptr);
}

}  // namespace platform
