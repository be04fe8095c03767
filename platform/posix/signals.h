// What the program does on the signals that end it.
#pragma once

namespace platform {

// SIGTERM, SIGINT and SIGHUP ask the program to end the way its window's
// close button does: onEnd runs inside the handler, so it may only do what a
// signal handler may (set a flag, send a signal).
void watchEndSignals(void (*onEnd)());

// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT: onCrash runs once, on a stack
// of its own (it may only do what a signal handler may; an alarm ends the
// process if it hangs); then the signal ends the program as it would have
// without the handler.
void watchCrashSignals(void (*onCrash)());

}  // namespace platform
