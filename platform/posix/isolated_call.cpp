/*
 * Runs a function in a forked child and brings the string it returns back over a pipe, so a crash
 * or hang there does not take the caller along. The parent reads until the pipe ends, the deadline
 * passes or the output grows too large, then collects the child. Whatever else work changes stays
 * in the child's copy of memory.
 */
#include "platform/isolated_call.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {

IsolatedOutcome runIsolated(const std::function<std::string()>& work, int timeLimitMs,
                            size_t maxOutput) {
  IsolatedOutcome outcome;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return outcome;
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (child == 0) {
    close(fds[0]);
    int code = 0;
    try {
      std::string text = work();
      const char* p = text.data();
      size_t left = text.size();
      while (left > 0) {
        ssize_t n = write(fds[1], p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
      }
    } catch (...) {
      code = 1;
    }
    // No destructors or buffered output of the parent's state run here.
    _exit(code);
  }
  // The parent's own write end has to go, or the read below would never see the end of the pipe.
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
  bool open = true;
  while (open) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    // Checked before poll, which would take a negative time as no limit.
    if (left <= 0) {
      outcome.timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      open = false;
    } else if (outcome.output.size() + static_cast<size_t>(n) > maxOutput) {
      // Exactly maxOutput bytes still pass: with a limit of 10 and 8 held, reading 2 appends,
      // reading 3 stops.
      open = false;
      kill(child, SIGKILL);
    } else {
      outcome.output.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fds[0]);
  if (outcome.timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.finished = !outcome.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!outcome.finished) outcome.output.clear();
  return outcome;
}

}  // namespace platform
