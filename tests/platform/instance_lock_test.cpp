/*
 * Checks that a named lock is held by one process at a time and ends with its holder. claim
 * returns true when another holder has the lock and false when the caller may go on, so the
 * expectations read the other way round from a usual success flag. Other processes are played by
 * forked children, with pipes fixing the order of events, and the lock files lie in a temporary
 * folder set through the environment.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "temp_folder.h"

namespace {

const char* const kName = "1袋にビタミンC3000mg配合！";

// What claim says in a separate process: 1 when held elsewhere, 0 when free.
int claimInChild(const std::string& name) {
  // The child leaves with _exit, so it does not run the exit handlers or flush the buffers it
  // copied from the test process. A child that ended by a signal gives -1, which matches neither
  // answer.
  pid_t pid = fork();
  if (pid == 0) {
    platform::InstanceLock lock;
    _exit(lock.claim(name) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct InstanceLockTest : ::testing::Test {
  // Each test gets its own runtime folder, so locks of other tests or of a running program cannot
  // disturb it.
  void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1); }
  TempFolder runtime;
};

TEST_F(InstanceLockTest, SecondProcessSeesTheLockUntilItIsReleased) {
  platform::InstanceLock lock;
  ASSERT_FALSE(lock.claim(kName));
  EXPECT_EQ(claimInChild(kName), 1);
  EXPECT_EQ(claimInChild("another name"), 0);
  lock.release();
  EXPECT_EQ(claimInChild(kName), 0);
}

TEST_F(InstanceLockTest, LockEndsWithTheProcessThatHeldIt) {
  // ready tells the parent that the child has made its claim; finish keeps the child alive until
  // the parent has tried its own.
  int ready[2], finish[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  pid_t holder = fork();
  if (holder == 0) {
    platform::InstanceLock lock;
    char c = lock.claim(kName) ? 'h' : 'o';
    (void)!write(ready[1], &c, 1);
    (void)!read(finish[0], &c, 1);
    _exit(0);  // no release: the kernel drops the lock
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'o');
  {
    platform::InstanceLock second;
    EXPECT_TRUE(second.claim(kName));
  }
  (void)!write(finish[1], &c, 1);
  // Only after the holder is reaped is its lock surely gone, so the third claim has to wait for
  // this.
  waitpid(holder, nullptr, 0);
  platform::InstanceLock third;
  EXPECT_FALSE(third.claim(kName));
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

TEST_F(InstanceLockTest, StartedProgramsDoNotInheritTheLock) {
  platform::InstanceLock lock;
  ASSERT_FALSE(lock.claim(kName));
  int execed[2];
  // A successful exec closes the child's write end, so the read below ends exactly when the new
  // program has taken over.
  ASSERT_EQ(pipe2(execed, O_CLOEXEC), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // An inherited descriptor would stay open in the started program.
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent's own write end would keep the pipe open and the read would never see its end.
  close(execed[1]);
  char c;
  EXPECT_EQ(read(execed[0], &c, 1), 0);  // end of file: the child has exec'd
  close(execed[0]);
  lock.release();
  // The sleeping program still runs here; a lock descriptor it had inherited would keep the name
  // held.
  EXPECT_EQ(claimInChild(kName), 0);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(InstanceLockTest, FileNameComesFromNameAndUserInTheRuntimeFolder) {
  std::string path = platform::InstanceLock::lockPath(kName);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(path.rfind(runtime.path + "/", 0), 0u) << path;
  EXPECT_NE(path.find("-" + std::to_string(geteuid()) + "."), std::string::npos) << path;
  EXPECT_EQ(path.find_first_of(" \\"), std::string::npos) << path;
  EXPECT_NE(path, platform::InstanceLock::lockPath("another name"));
  EXPECT_EQ(path, platform::InstanceLock::lockPath(kName));
}

TEST_F(InstanceLockTest, EmptyOrRelativeRuntimeFolderFallsBackToTheTempFolder) {
  TempFolder temp;
  setenv("TMPDIR", temp.path.c_str(), 1);
  for (const char* value : {"", "relative/dir"}) {
    setenv("XDG_RUNTIME_DIR", value, 1);
    EXPECT_EQ(platform::InstanceLock::lockPath(kName).rfind(temp.path + "/", 0), 0u) << value;
  }
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(platform::InstanceLock::lockPath(kName).rfind("/tmp/", 0), 0u);
}

TEST_F(InstanceLockTest, UnusableFolderCountsAsNotHeldElsewhere) {
  // A lock file that cannot be made must not keep the program from starting, so claim answers as
  // if the name were free.
  setenv("XDG_RUNTIME_DIR", (runtime / "missing").c_str(), 1);
  platform::InstanceLock lock;
  EXPECT_FALSE(lock.claim(kName));
}

}  // namespace
