/*
 * Ends the process and copies its arguments into strings.
 */
#include <cstdlib>

#include "platform/platform.h"

#include "platform/posix/posix_services.h"

namespace platform {

void endProcess(int code) { std::exit(code); }

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  // Skips argv[0], conventionally the program's name; argc 1 gives an empty list.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace platform
