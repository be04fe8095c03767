// One running copy per user: an advisory lock on a file derived from a name.
#pragma once
#include <cstdint>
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

  // What the lock is made on for name. POSIX: a file in $XDG_RUNTIME_DIR,
  // else the temporary folder, named after a hash of the name and the
  // effective user id. Windows: the session's mutex of that name.
  static std::string lockPath(const std::string& name);

 private:
  intptr_t handle_ = -1;  // the lock file (POSIX) or the mutex (Windows); -1 none
};

}  // namespace platform
