// The operating system's own words for the last failed call of this thread
// (errno on POSIX, GetLastError on Windows), for messages that say why.
#pragma once
#include <string>

namespace platform {

// Read it right after the failing call: any later call may change it.
std::string lastSystemErrorText();

}  // namespace platform
