// The headless service table of the tests and the replay checker.
#pragma once

#include "platform/backend.h"
#include "platform/platform.h"  // ProcessExit: how its exits end

namespace platform {

// Scripted, recording services for tests and the replay checker.
Backend headlessBackend();

// install(headlessBackend()): no window, no sound, scripted input, a
// controllable clock. Only in programs that link the headless backend.
void useHeadless();

}  // namespace platform
