/*
 * Ends the process through std::exit, so static destructors and atexit handlers run.
 */
#include <cstdlib>

#include "platform/win32/win32_services.h"

namespace platform {

void endProcess(int code) { std::exit(code); }

}  // namespace platform
