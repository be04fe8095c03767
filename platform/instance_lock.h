// One running copy per user: an advisory lock on a file derived from a name.
#pragma once
#include <string>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock for name. Returns true when another process already holds
  // it. A lock that cannot be made at all counts as not held elsewhere.
  bool claim(const std::string& name);
  void release();

  // The lock file used for name: in $XDG_RUNTIME_DIR, else the temporary
  // folder, named after a hash of the name and the effective user id.
  static std::string lockPath(const std::string& name);

 private:
  int fd_ = -1;
};

}  // namespace platform
