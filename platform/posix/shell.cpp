/*
 * Starts other programs without waiting for them, either from a given path or through xdg-open for
 * an address. Both ways meet in spawn, which remembers each child it started; ended ones are
 * collected at the next start, not by a timer or signal.
 */
#include "platform/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/posix/posix_services.h"

extern char** environ;

namespace platform {
namespace {

class PosixShell : public Shell {
 public:
  bool startProgram(const std::string& path) override {
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    return spawn(false, path, argv);
  }

  bool openAddress(const std::string& address) override {
    static char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(address.c_str()), nullptr};
    return spawn(true, opener, argv);
  }

 private:
  // Starts the program directly (no shell), with default signal handling,
  // and collects children that have ended so none stays a zombie.
  bool spawn(bool searchPath, const std::string& file, char* const argv[]) {
    reapEnded();
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Only the opener is looked up in PATH; startProgram's path is used as given.
    int error = searchPath ? posix_spawnp(&pid, file.c_str(), nullptr, &attr, argv, environ)
                           : posix_spawn(&pid, file.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) return false;
    children_.push_back(pid);
    return true;
  }

  void reapEnded() {
    // waitpid gives 0 while the child runs. Its pid (just collected) or -1 (no longer ours to wait
    // for) both take the entry off the list.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  }

  std::vector<pid_t> children_;
};

}  // namespace

Shell& posixShell() {
  static PosixShell s;
  return s;
}

}  // namespace platform
