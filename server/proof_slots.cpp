#include "server/proof_slots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

int ProofSlots::lockFile(const std::string& name, std::string& error, bool& busy) {
  busy = false;
  const std::string path = folder_ + "/" + name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open the check lock " + path + ": " + std::strerror(errno);
    return -1;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  const int why = errno;
  ::close(fd);
  if (why == EWOULDBLOCK) busy = true;
  else error = "cannot lock " + path + ": " + std::strerror(why);
  return -1;
}

ProofSlots::Outcome ProofSlots::take(const std::string& client, std::string& error) {
  release();
  if (folder_.empty()) {
    error = "no RUN_FOLDER for the check locks";
    return Outcome::Unavailable;
  }
  struct stat info {};
  if (::stat(folder_.c_str(), &info) != 0) ::mkdir(folder_.c_str(), 0700);
  // FNV-1a: the same bucket for an address in every process.
  uint32_t hash = 2166136261u;
  for (unsigned char c : client) hash = (hash ^ c) * 16777619u;
  bool busy = false;
  clientFd_ = lockFile("client-" + std::to_string(hash % kClientBuckets), error, busy);
  if (clientFd_ < 0) return busy ? Outcome::ClientBusy : Outcome::Unavailable;
  // From a slot chosen by the process, so workers rarely try the same first.
  const int first = static_cast<int>(getpid() % slots_);
  for (int i = 0; i < slots_; ++i) {
    slotFd_ = lockFile("slot-" + std::to_string((first + i) % slots_), error, busy);
    if (slotFd_ >= 0) return Outcome::Taken;
    if (!busy) {
      release();
      return Outcome::Unavailable;
    }
  }
  release();
  return Outcome::Full;
}

void ProofSlots::release() {
  for (int* fd : {&slotFd_, &clientFd_})
    if (*fd >= 0) {
      ::close(*fd);  // closing lets go of the lock
      *fd = -1;
    }
}
