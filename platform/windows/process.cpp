#include <cstdlib>

#include "platform/windows/win32_services.h"

namespace platform {

void endProcess(int code) { std::exit(code); }

}  // namespace platform
