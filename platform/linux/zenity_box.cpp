/*
 * Runs zenity as a child process and turns the way it ends into a box answer. showZenityBox spawns
 * the child, publishes its pid in openBox and blocks until it ends. Meanwhile closeZenityBox can
 * read that pid and send SIGTERM, which ends the wait. An empty result tells the caller that no
 * answer was obtained.
 */
#include "platform/linux/zenity_box.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <vector>

extern char** environ;

namespace platform {
namespace {

std::atomic<pid_t> openBox{0};

}  // namespace

std::optional<BoxAnswer> showZenityBox(const std::string& text, const std::string& caption,
                                       BoxButtons buttons) {
  const bool yesNo = buttons == BoxButtons::YesNo;
  // Plain text: the game's texts hold characters Pango markup would take as tags.
  std::vector<std::string> args = {"zenity", yesNo ? "--question" : "--info", "--no-markup",
                                   "--title=" + caption, "--text=" + text};
  if (yesNo) {
    args.push_back("--ok-label=はい");
    args.push_back("--cancel-label=いいえ");
  } else {
    args.push_back("--ok-label=OK");
  }
  // These pointers lead into the strings of args, so args must stay unchanged until the spawn is
  // done.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return std::nullopt;
  // A blocked or ignored signal would be inherited by zenity, and SIGTERM might then not end it.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "zenity", nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (error != 0) return std::nullopt;

  openBox = pid;
  int status = 0;
  pid_t ended;
  // A handler that runs during the wait can interrupt it; the child still has to be reaped, so
  // wait again.
  do {
    ended = waitpid(pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  openBox = 0;
  if (ended != pid) return std::nullopt;
  // Ended by closeZenityBox: the default answer.
  if (WIFSIGNALED(status)) return yesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
  if (!WIFEXITED(status)) return std::nullopt;
  switch (WEXITSTATUS(status)) {
    case 0: return yesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    // The second button, Escape or the close button.
    case 1: return yesNo ? BoxAnswer::No : BoxAnswer::Ok;
    // Not started (127) or failed: the box was not shown.
    default: return std::nullopt;
  }
}

void closeZenityBox() {
  if (pid_t pid = openBox.load(); pid > 0) kill(pid, SIGTERM);
}

}  // namespace platform
