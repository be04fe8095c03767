/*
 * Gives every caller the same fixed name, whatever account is running.
 */
#include "platform/user.h"
namespace platform {
std::string loginName() { return "player"; }  // stub
}
