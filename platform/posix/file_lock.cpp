/*
 * Holds an exclusive lock on a file, and keeps a set of forked worker processes running. A
 * FileLock owns the lock through the open descriptor in handle_. keepWorkers blocks, replacing
 * workers as they end, until SIGTERM or SIGINT sets stopping; then it ends and reaps them.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace platform {

FileLock::~FileLock() { release(); }

FileLock::Outcome FileLock::tryTake(const std::string& path, std::string& error) {
  // A lock held from before is given up first, so a Busy or Failed outcome leaves this object
  // holding nothing.
  release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open the lock " + path + ": " + std::strerror(errno);
    return Outcome::Failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle_ = fd;
    return Outcome::Taken;
  }
  // Saved before close, which may change errno.
  const int why = errno;
  ::close(fd);
  if (why == EWOULDBLOCK) return Outcome::Busy;
  error = "cannot lock " + path + ": " + std::strerror(why);
  return Outcome::Failed;
}

void FileLock::release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing lets go of the lock
  handle_ = -1;
}

namespace {

volatile sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

pid_t startWorker(int (*work)(void*), void* context) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child inherits the parent's handlers, which only set a flag; with the defaults back,
  // SIGTERM ends it.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  // _Exit skips the exit handlers and static destructors copied from the parent.
  std::_Exit(work(context));
}

}  // namespace

void keepWorkers(int count, int (*work)(void* context), void* context) {
  // The zeroed flags leave out SA_RESTART, so a signal interrupts waitpid and the loop looks at
  // stopping again.
  struct sigaction action {};
  action.sa_handler = stop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  using Clock = std::chrono::steady_clock;
  struct Worker {
    pid_t pid = -1;
    Clock::time_point started;
    int quickEnds = 0;  // ends within a second of the start, in a row
  };
  std::vector<Worker> workers(static_cast<size_t>(count));
  for (Worker& w : workers) {
    w.pid = startWorker(work, context);
    w.started = Clock::now();
  }
  while (!stopping) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Worker& w : workers) {
      if (w.pid != ended) continue;
      // A single kill is replaced at once; a worker that keeps ending at
      // once (a broken set-up) more slowly.
      w.quickEnds = Clock::now() - w.started < std::chrono::seconds(1) ? w.quickEnds + 1 : 0;
      // Three ends after 0.1 seconds each count 1, 2, 3: the third waits 200 ms, and a longer run
      // resets the count.
      if (w.quickEnds >= 3) {
        std::fprintf(stderr, "vx_ranking: worker %d ended within a second of its start again; waiting\n",
                     static_cast<int>(ended));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      if (stopping) break;
      w.pid = startWorker(work, context);
      w.started = Clock::now();
    }
  }
  // All are signalled before the first wait, so they shut down side by side. A failed fork leaves
  // -1, which kill would take as every process it may signal.
  for (const Worker& w : workers)
    if (w.pid > 0) kill(w.pid, SIGTERM);
  for (const Worker& w : workers)
    if (w.pid > 0) waitpid(w.pid, nullptr, 0);
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace platform
