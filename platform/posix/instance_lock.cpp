#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// An absolute folder from the environment; empty or relative values do not count.
const char* absoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  return (value && value[0] == '/') ? value : nullptr;
}

}  // namespace

std::string InstanceLock::lockPath(const std::string& name) {
  const char* folder = absoluteFolder("XDG_RUNTIME_DIR");
  if (!folder) folder = absoluteFolder("TMPDIR");
  if (!folder) folder = "/tmp";
  // FNV-1a over the UTF-8 bytes: a fixed, file-name-safe form of the name.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  char file[64];
  std::snprintf(file, sizeof file, "vx-%016llx-%u.lock", static_cast<unsigned long long>(hash),
                static_cast<unsigned>(geteuid()));
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + file;
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::claim(const std::string& name) {
  release();
  // Close-on-exec, so a program started from here does not keep the lock.
  int fd = open(lockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;  // no lock can be made: run as the only copy
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    return heldElsewhere;
  }
  handle_ = fd;
  return false;
}

void InstanceLock::release() {
  if (handle_ < 0) return;
  close(static_cast<int>(handle_));  // closing the only descriptor drops the lock
  handle_ = -1;
}

}  // namespace platform
