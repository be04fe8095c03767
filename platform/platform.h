// How the process ends.
#pragma once

namespace platform {

// Thrown instead of ending the process when headless, so a test can see the
// exit code of a start-up failure.
struct ProcessExit {
  int code;
};

// Real: std::exit(code). Headless: throws ProcessExit{code}.
[[noreturn]] void exitProcess(int code);

}  // namespace platform
