// The atomic replace on a disk that is really full and in a folder that is
// really read-only: small file systems mounted in a private mount namespace
// of a child process, so nothing outside the test sees them.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "temp_folder.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return out.good();
}

// A private mount namespace: as root directly, otherwise through a user
// namespace that maps the caller to root.
bool enterMountNamespace() {
  if (geteuid() == 0) return unshare(CLONE_NEWNS) == 0;
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  auto put = [](const char* file, const std::string& text) { return writeText(file, text); };
  return put("/proc/self/setgroups", "deny") &&
         put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") &&
         put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n");
}

// Runs body in a child inside its own mount namespace with a fresh tmpfs of
// the given options at folder. The child's text: empty when all held, what
// failed otherwise; nullopt when no namespace or mount could be made here.
std::optional<std::string> inPrivateMount(const std::string& folder, const std::string& options,
                                          const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string result;
    if (!enterMountNamespace() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      _exit(77);
    }
    result = body();
    if (!result.empty() && write(pipeEnds[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended badly: " + text;
  return text;
}

// The replace fails, the old file stays as it was and nothing is left beside it.
std::string replaceFailsKeepingOld(const TempFolder& dir, const std::string& old) {
  std::string problems;
  if (platform::replaceFile(dir / "ranking.dat", bytes("the new contents of the file")))
    problems += "replace reported success; ";
  if (dir.read("ranking.dat") != old) problems += "old file changed; ";
  if (dir.listing().find(".tmp") != std::string::npos) problems += "left: " + dir.listing();
  return problems;
}

// Fills the file system until a write finds no room.
void fill(const TempFolder& dir) {
  int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
  std::string block(4096, 'x');
  while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
  }
  if (fd >= 0) close(fd);
}

TEST(FilesFullDisk, ReplaceOnAFullDiskFailsAndKeepsTheOldFile) {
  TempFolder dir;
  auto result = inPrivateMount(dir.path, "size=64k", [&] {
    if (!writeText(dir / "ranking.dat", "old contents")) return std::string("no old file");
    fill(dir);
    return replaceFailsKeepingOld(dir, "old contents");
  });
  if (!result) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*result, "");
}

TEST(FilesFullDisk, ReplaceWithoutAFreeFileEntryFailsAndKeepsTheOldFile) {
  TempFolder dir;
  // The root folder and the old file take the only two entries.
  auto result = inPrivateMount(dir.path, "nr_inodes=2", [&] {
    if (!writeText(dir / "ranking.dat", "old contents")) return std::string("no old file");
    return replaceFailsKeepingOld(dir, "old contents");
  });
  if (!result) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*result, "");
}

TEST(FilesFullDisk, ReplaceInAReadOnlyFolderFailsAndKeepsTheOldFile) {
  TempFolder dir;
  auto result = inPrivateMount(dir.path, "size=64k", [&] {
    if (!writeText(dir / "ranking.dat", "old contents")) return std::string("no old file");
    if (mount(nullptr, dir.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return std::string("no read-only remount");
    return replaceFailsKeepingOld(dir, "old contents");
  });
  if (!result) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*result, "");
}

}  // namespace
