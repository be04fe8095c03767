// A lock on a file at a given path, held until it is let go or its process
// ends (however it ends): processes that lock the same path exclude each
// other. Used by the ranking server to bound work shared by its processes.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

class FileLock {
 public:
  enum class Outcome { Taken, Busy, Failed };

  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the file when missing (never through a symbolic link) and takes
  // the lock without waiting: Busy when another holder has it, Failed with
  // error for anything else.
  Outcome tryTake(const std::string& path, std::string& error);
  void release();
  bool held() const { return handle_ >= 0; }

 private:
  intptr_t handle_ = -1;
};

// Keeps `count` processes running work() (each a child of this one, with
// nothing of the parent's state but what fork copies) and starts another
// within a second when one ends, however it ended; one that keeps ending at
// once is started again more slowly. Returns when this process is asked to
// stop (SIGTERM, SIGINT), after stopping its workers.
void keepWorkers(int count, int (*work)(void* context), void* context);

// Whether standard error is a terminal (for progress lines).
bool standardErrorIsTerminal();

}  // namespace platform
