#include "platform/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

void writeScript(const TempFolder& dir, const std::string& name, const std::string& body) {
  dir.write(name, "#!/bin/sh\n" + body);
  chmod((dir / name).c_str(), 0755);
}

// Waits (bounded) for a file the started program writes when it is done.
std::string awaitFile(const TempFolder& dir, const std::string& name) {
  for (int i = 0; i < 500 && !std::filesystem::exists(dir / name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return dir.read(name);
}

TEST(Shell, StartsTheProgramByPathWithoutArguments) {
  TempFolder dir;
  writeScript(dir, "pelmora", "echo \"$#\" > " + (dir / "args.tmp") + "; mv " + (dir / "args.tmp") + " " +
                                  (dir / "args") + "\n");
  EXPECT_TRUE(platform::shell().startProgram(dir / "pelmora"));
  EXPECT_EQ(awaitFile(dir, "args"), "0\n");
}

TEST(Shell, MissingProgramIsAFailure) {
  TempFolder dir;
  EXPECT_FALSE(platform::shell().startProgram(dir / "pelmora"));
}

TEST(Shell, AddressReachesXdgOpenAsOneArgumentUntouchedByAShell) {
  TempFolder dir;
  writeScript(dir, "xdg-open",
              "printf '%s|' \"$#\" \"$@\" > " + (dir / "seen.tmp") + "; mv " + (dir / "seen.tmp") + " " +
                  (dir / "seen") + "\n");
  std::string path = dir.path + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  setenv("PATH", path.c_str(), 1);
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
