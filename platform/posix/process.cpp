/*
 * Ends the process through std::exit, so atexit handlers still run.
 */
#include <cstdlib>

#include "platform/posix/posix_services.h"

namespace platform {

void endProcess(int code) { std::exit(code); }

}  // namespace platform
