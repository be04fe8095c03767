// How the process ends, and the arguments it was started with.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The program's arguments after its own name, as UTF-8. On Windows they
// come from the wide command line, so any file name survives; elsewhere
// they are argv as it is.
std::vector<std::string> programArguments(int argc, char** argv);

// Thrown instead of ending the process when headless, so a test can see the
// exit code of a start-up failure.
struct ProcessExit {
  int code;
};

// Real: std::exit(code). Headless: throws ProcessExit{code}.
[[noreturn]] void exitProcess(int code);

}  // namespace platform
