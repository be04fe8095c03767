/*
 * Checks how folder and file names are joined, how the program finds its own folder and how the
 * working folder is changed.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace {

TEST(Paths, JoinPutsOneSeparatorBetween) {
  const struct {
    const char *folder, *name, *joined;
  } cases[] = {
      {"", "config.ini", "config.ini"},
      {"/", "config.ini", "/config.ini"},
      {"game", "data/font.dds", "game/data/font.dds"},
      {"game/", "replay", "game/replay"},
      {"/opt/tomvela", "pelmora", "/opt/tomvela/pelmora"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::joinPath(c.folder, c.name), c.joined) << c.folder;
  EXPECT_EQ(platform::programPath("/opt/tomvela", "pelmora"), "/opt/tomvela/pelmora");
}

// CTest runs this program in the folder that holds it.
TEST(Paths, ProgramFolderIsTheFolderOfThisProgram) {
  const std::string folder = platform::programFolder();
  ASSERT_FALSE(folder.empty());
  // canonical() resolves links and dots, so two spellings of one folder still compare equal.
  EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(std::filesystem::current_path()));
  EXPECT_TRUE(std::filesystem::exists(folder + "/platform_core_test"));
}

TEST(Paths, EnteringAFolderMakesItTheWorkingFolder) {
  TempFolder dir;
  const auto before = std::filesystem::current_path();
  ASSERT_TRUE(platform::enterFolder(dir.path));
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()), std::filesystem::canonical(dir.path));
  EXPECT_FALSE(platform::enterFolder(dir / "missing"));
  EXPECT_FALSE(platform::enterFolder(""));
  // The working folder belongs to the whole process and TempFolder deletes its folder at the end
  // of this case, so later cases would otherwise start in a folder that is gone.
  std::filesystem::current_path(before);
}

}  // namespace
