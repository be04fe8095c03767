#include "platform/posix/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

void (*endHook)() = nullptr;
void (*crashHook)() = nullptr;
std::atomic<bool> crashing{false};

void onEndSignal(int) {
  if (endHook) endHook();
}

void onCrashSignal(int signal) {
  // One crash handled; a second fault inside the hook ends things at once,
  // and so does an alarm if the hook hangs.
  if (!crashing.exchange(true) && crashHook) {
    alarm(3);
    crashHook();
  }
  // The handler was reset to the default: the signal now ends the program.
  raise(signal);
}

}  // namespace

void watchEndSignals(void (*onEnd)()) {
  endHook = onEnd;
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way go on (a box being waited for is closed by the hook).
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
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
