// The login name of the effective user.
#pragma once
#include <string>

namespace platform {
std::string loginName();
}
