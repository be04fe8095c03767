/*
 * Tests starting programs and opening addresses with small shell scripts written to a temporary
 * folder. The started program runs on its own, so each script leaves a file behind and the test
 * waits for that file before judging the result. The last case uses the headless shell, which only
 * records the requests.
 */
#include "platform/headless/backend.h"
#include "platform/headless/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <thread>

#include "temp_folder.h"

namespace {

// The interpreter line and mode 0755 together let the script be started directly by its path.
void writeScript(const TempFolder& dir, const std::string& name, const std::string& body) {
  dir.write(name, "#!/bin/sh\n" + body);
  chmod((dir / name).c_str(), 0755);
}

// Waits (bounded) for a file the started program writes when it is done.
std::string awaitFile(const TempFolder& dir, const std::string& name) {
  // At most 500 waits of 10 ms, about 5 s. On a timeout the code still goes on to the read, so the
  // caller's own check has to report the failure.
  for (int i = 0; i < 500 && !std::filesystem::exists(dir / name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The file can appear just before the script ends; this leaves it a moment to finish.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return dir.read(name);
}

TEST(Shell, StartsTheProgramByPathWithoutArguments) {
  TempFolder dir;
  // The count is written under a temporary name and then renamed, so the awaited name never
  // appears with half its content.
  writeScript(dir, "pelmora", "echo \"$#\" > " + (dir / "args.tmp") + "; mv " + (dir / "args.tmp") + " " +
                                  (dir / "args") + "\n");
  EXPECT_TRUE(platform::shell().startProgram(dir / "pelmora"));
  EXPECT_EQ(awaitFile(dir, "args"), "0\n");
}

// The companion is named by its base name; the folder may end in a slash.
TEST(Shell, StartsTheCompanionByItsBaseNameInTheFolder) {
  TempFolder dir;
  writeScript(dir, "pelmora", "touch " + (dir / "ran") + "\n");
  EXPECT_TRUE(platform::shell().startCompanion(dir.path + "/", "pelmora"));
  awaitFile(dir, "ran");
  EXPECT_TRUE(std::filesystem::exists(dir / "ran"));
  EXPECT_FALSE(platform::shell().startCompanion(dir.path, "missing"));
}

// Ended children of this process that nobody has collected.
int zombieChildren() {
  int count = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc")) {
    // Entries of /proc that are not processes, or processes that have just ended, yield no line
    // here and are skipped.
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The program name stands in parentheses and may itself hold spaces or a ')', so fields are
    // read after the last one: "12 (a) b) Z 7" gives state Z and parent 7.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state == 'Z' &&
        parent == getpid())
      ++count;
  }
  return count;
}

TEST(Shell, EndedProgramsAreCollectedSoNoZombiesPileUp) {
  TempFolder dir;
  for (int i = 0; i < 4; ++i) {
    std::string done = "done" + std::to_string(i);
    writeScript(dir, "tool", "touch " + (dir / done) + "\n");
    ASSERT_TRUE(platform::shell().startProgram(dir / "tool"));
    awaitFile(dir, done);
  }
  // Lets the last script exit fully, so the count is taken with all four ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LE(zombieChildren(), 1);  // only the last one may still wait for collection
}

TEST(Shell, MissingProgramIsAFailure) {
  TempFolder dir;
  EXPECT_FALSE(platform::shell().startProgram(dir / "pelmora"));
}

TEST(Shell, AddressReachesXdgOpenAsOneArgumentUntouchedByAShell) {
  TempFolder dir;
  // Stands in for the system's opener: it prints the argument count and then each argument, all
  // followed by '|', so one intact argument reads "1|address|".
  writeScript(dir, "xdg-open",
              "printf '%s|' \"$#\" \"$@\" > " + (dir / "seen.tmp") + "; mv " + (dir / "seen.tmp") + " " +
                  (dir / "seen") + "\n");
  // The folder goes first in PATH so that this script is found ahead of an installed xdg-open.
  std::string path = dir.path + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  setenv("PATH", path.c_str(), 1);
  // Had a shell parsed this, the space would split it and the $(touch ...) would create the file
  // x, which the last check looks for.
  std::string address = "http://example.org/ranking/vx_ranking.cgi?v4=a b&v6=$(touch " + (dir / "x") + ");`id`";
  EXPECT_TRUE(platform::shell().openAddress(address));
  EXPECT_EQ(awaitFile(dir, "seen"), "1|" + address + "|");
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST(HeadlessShell, RecordsInsteadOfStarting) {
  platform::useHeadless();
  EXPECT_TRUE(platform::shell().startProgram("./pelmora"));
  EXPECT_TRUE(platform::shell().openAddress("http://example.org/"));
  EXPECT_EQ(platform::headlessShell().startedPrograms, std::vector<std::string>{"./pelmora"});
  EXPECT_EQ(platform::headlessShell().openedAddresses, std::vector<std::string>{"http://example.org/"});
}

}  // namespace
