/*
 * Takes no lock, so claim never reports another holder.
 */
#include "platform/instance_lock.h"
namespace platform {
InstanceLock::~InstanceLock() { release(); }
bool InstanceLock::claim(const std::string&) { return false; }
void InstanceLock::release() {}
}  // namespace platform
