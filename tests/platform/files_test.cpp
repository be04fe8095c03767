#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_folder.h"

namespace {

using platform::files_testing::Step;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Files, ReplaceWritesWholeFileAndLeavesNothingBeside) {
  TempFolder dir;
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("first")));
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("second, longer")));
  EXPECT_EQ(dir.read("ranking.dat"), "second, longer");
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("")));
  EXPECT_EQ(dir.read("ranking.dat"), "");
  EXPECT_EQ(dir.listing(), "ranking.dat ");
}

TEST(Files, ReplaceKeepsThePermissionsOfTheOldFile) {
  TempFolder dir;
  dir.write("config.ini", "old");
  chmod((dir / "config.ini").c_str(), 0640);
  ASSERT_TRUE(platform::replaceFile(dir / "config.ini", bytes("new")));
  struct stat st {};
  stat((dir / "config.ini").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Files, EveryFailingStepKeepsTheOldFileAndRemovesTheNewOne) {
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename, Step::FolderFlush}) {
    SCOPED_TRACE(static_cast<int>(step));
    TempFolder dir;
    dir.write("ranking.dat", "old contents");
    platform::files_testing::failStep(step);
    EXPECT_FALSE(platform::replaceFile(dir / "ranking.dat", bytes("new contents")));
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(dir.read("ranking.dat"), "old contents");
    EXPECT_EQ(dir.listing(), "ranking.dat ");
  }
}

TEST(Files, EveryFailingStepLeavesNoFileWhereNoneWas) {
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename, Step::FolderFlush}) {
    SCOPED_TRACE(static_cast<int>(step));
    TempFolder dir;
    platform::files_testing::failStep(step);
    EXPECT_FALSE(platform::replaceFile(dir / "vx_00.rpy", bytes("new")));
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(dir.listing(), "");
  }
}

TEST(Files, ReplaceInReadOnlyFolderFailsAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempFolder dir;
  dir.write("ranking.dat", "old");
  chmod(dir.path.c_str(), 0555);
  EXPECT_FALSE(platform::replaceFile(dir / "ranking.dat", bytes("new")));
  chmod(dir.path.c_str(), 0755);
  EXPECT_EQ(dir.read("ranking.dat"), "old");
  EXPECT_EQ(dir.listing(), "ranking.dat ");
}

TEST(Files, ReplaceInMissingFolderFails) {
  TempFolder dir;
  EXPECT_FALSE(platform::replaceFile(dir / "replay/vx_00.rpy", bytes("x")));
}

TEST(Files, ReadGivesAtMostTheLimitAndNothingForMissingFiles) {
  TempFolder dir;
  dir.write("data.bin", std::string("ab\0cd", 5));
  EXPECT_EQ(platform::readFile(dir / "data.bin"), bytes(std::string("ab\0cd", 5)));
  EXPECT_EQ(platform::readFile(dir / "data.bin", 3), bytes(std::string("ab\0", 3)));
  EXPECT_EQ(platform::readFile(dir / "data.bin", 0), bytes(""));
  EXPECT_EQ(platform::readFile(dir / "missing"), std::nullopt);
  EXPECT_EQ(platform::readFile(dir.path), std::nullopt);  // a folder is not a file
}

TEST(Files, CopyReplacesTheTargetAndFailsForMissingSource) {
  TempFolder dir;
  dir.write("vx_00.rpy", "replay");
  dir.write("vx_01.rpy", "older replay");
  EXPECT_TRUE(platform::copyFile(dir / "vx_00.rpy", dir / "vx_01.rpy"));
  EXPECT_EQ(dir.read("vx_01.rpy"), "replay");
  EXPECT_FALSE(platform::copyFile(dir / "missing", dir / "vx_01.rpy"));
  EXPECT_EQ(dir.read("vx_01.rpy"), "replay");
}

TEST(Files, FoldersExistAfterMakeFolderWhetherNewOrNot) {
  TempFolder dir;
  EXPECT_FALSE(platform::fileExists(dir / "replay"));
  EXPECT_TRUE(platform::makeFolder(dir / "replay"));
  EXPECT_TRUE(platform::makeFolder(dir / "replay"));
  EXPECT_TRUE(platform::fileExists(dir / "replay"));
  dir.write("ranking.dat", "x");
  EXPECT_FALSE(platform::makeFolder(dir / "ranking.dat"));
  EXPECT_FALSE(platform::makeFolder(dir / "no/such/parent"));
}

TEST(Files, RelativePathsWorkFromTheWorkingDirectory) {
  TempFolder dir;
  std::string before = platform::workingDirectory();
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  bool madeFolder = platform::makeFolder("replay");
  bool wroteRanking = platform::replaceFile("ranking.dat", bytes("ranking"));
  bool wroteReplay = platform::replaceFile("replay/vx_00.rpy", bytes("replay"));
  bool copied = platform::copyFile("replay/vx_00.rpy", "replay/vx_01.rpy");
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_TRUE(madeFolder && wroteRanking && wroteReplay && copied);
  EXPECT_EQ(dir.read("ranking.dat"), "ranking");
  EXPECT_EQ(dir.read("replay/vx_01.rpy"), "replay");
  EXPECT_EQ(dir.listing(), "ranking.dat replay ");
}

TEST(Files, WorkingDirectoryIsAbsoluteWithoutTrailingSlash) {
  TempFolder dir;
  std::string before = platform::workingDirectory();
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  std::string here = platform::workingDirectory();
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(here, std::filesystem::canonical(dir.path).string());
  EXPECT_NE(here.back(), '/');
}

}  // namespace
