// A page runs its own copy of the game in its own memory: there is no other
// copy to keep out, and nothing to lock.
#include "platform/instance_lock.h"

namespace platform {

InstanceLock::~InstanceLock() = default;
bool InstanceLock::claim(const std::string&) {
  handle_ = 0;  // held by this page
  return false;
}
void InstanceLock::release() { handle_ = -1; }
std::string InstanceLock::lockPath(const std::string& name) { return name; }

}  // namespace platform
