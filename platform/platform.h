// Which implementation of the platform services is in use, and how the
// process ends. The real services are the default; tests and the replay
// checker switch to the headless ones before any service is first used.
#pragma once

namespace platform {

// Switches every service to its headless implementation (no window, no
// sound, scripted input, controllable clock). Call before first use.
void useHeadless();
bool isHeadless();

// Thrown instead of ending the process when headless, so a test can see the
// exit code of a start-up failure.
struct ProcessExit {
  int code;
};

// Real: std::exit(code). Headless: throws ProcessExit{code}.
[[noreturn]] void exitProcess(int code);

}  // namespace platform
