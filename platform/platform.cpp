/*
 * Ends the process, or throws once useHeadless has set a flag nothing here clears.
 */
#include "platform/platform.h"

#include <cstdlib>

namespace platform {

static bool headless = false;

void useHeadless() { headless = true; }
bool isHeadless() { return headless; }

void exitProcess(int code) {
  if (headless) throw ProcessExit{code};
  std::exit(code);
}

}  // namespace platform
