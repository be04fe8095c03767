#include "platform/linux/mode_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace platform {
namespace {

pid_t guard = -1;
int toGuard = -1;

void tell(const char* word, size_t length) {
  if (toGuard < 0) return;
  [[maybe_unused]] ssize_t written = write(toGuard, word, length);
  close(toGuard);
  toGuard = -1;
}

}  // namespace

void guardDesktopMode(int width, int height, int rate) {
  if (guard > 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // "done" first: nothing to do. Anything else (the end of the pipe when the
  // game dies, "restore" from its crash handler): the desktop's mode again.
  const std::string script = "read word; [ \"$word\" = done ] && exit 0; xrandr -s " + size +
                             " -r " + std::to_string(rate) + " 2>/dev/null || xrandr -s " + size;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, ends[0], 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Its own process group: a terminal's Ctrl+C or a group kill of the game
  // does not end the guard before it has done its work.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char shell[] = "/bin/sh", dashC[] = "-c";
  char* argv[] = {shell, dashC, const_cast<char*>(script.c_str()), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, shell, &files, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  close(ends[0]);
  if (error != 0) {
    close(ends[1]);
    return;
  }
  guard = pid;
  toGuard = ends[1];
}

void releaseDesktopModeGuard() {
  tell("done\n", 5);
  if (guard > 0) waitpid(guard, nullptr, 0);
  guard = -1;
}

void restoreThroughGuard() {
  if (guard <= 0) return;
  tell("restore\n", 8);
  // About two seconds for xrandr, in short naps (both calls are safe here).
  for (int i = 0; i < 200; ++i) {
    if (waitpid(guard, nullptr, WNOHANG) != 0) return;
    const timespec nap{0, 10 * 1000 * 1000};
    nanosleep(&nap, nullptr);
  }
}

}  // namespace platform
