// What the program does on the signals that end it.
#pragma once

namespace platform {

// SIGTERM, SIGINT and SIGHUP ask the program to end the way its window's
// close button does: onEnd runs inside the handler, so it may only do what a
// signal handler may (set a flag, send a signal). The handlers interrupt
// the call under way (a blocked open or read returns instead of going on).
// A game stuck where it cannot see the request (a thread holding a lock, a
// call that does not return) still ends: a second such signal, or
// kEndDeadlineMs after the first with the process still there, runs
// onForcedEnd (async-signal-safe: it gives the display mode back) and ends
// the process at once with exit status 128 + the first signal's number.
void watchEndSignals(void (*onEnd)(), void (*onForcedEnd)());

// How long an asked end may take before it is forced.
constexpr int kEndDeadlineMs = 1200;

// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT: onCrash runs once, on a stack
// of its own (it may only do what a signal handler may; an alarm ends the
// process if it hangs); then the signal ends the program as it would have
// without the handler.
void watchCrashSignals(void (*onCrash)());

}  // namespace platform
