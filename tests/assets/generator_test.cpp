// The generator itself: the same bytes on every run, the fixed ranking
// settings, and a clear failure when it cannot write.
#include "assets/data_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace datatest;
namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& name) {
  // Unique per run: other builds may run this test at the same time.
  static const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path dir = fs::temp_directory_path() / ("vx-datagen-test-" + std::to_string(stamp) + "-" + name);
  fs::remove_all(dir);
  return dir;
}

int runGenerator(const std::string& args) {
  const std::string cmd = std::string(VX_DATAGEN_PATH) + " " + args + " 2>/dev/null";
  return std::system(cmd.c_str());
}

}  // namespace

TEST(DataGenerator, TwoRunsGiveIdenticalBytesAndMatchTheGameFolder) {
  fs::path a = freshDir("a"), b = freshDir("b");
  ASSERT_EQ(runGenerator(a.string()), 0);
  ASSERT_EQ(runGenerator(b.string() + " " + (b / "sheet.png").string()), 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(a)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string first = readFile(entry.path().string());
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile((b / name).string()));
    EXPECT_EQ(first, readFile(dataDir() + "/" + name)) << "the build's data/ is out of date";
    ++files;
  }
  EXPECT_EQ(files, 6 + 18 + 2 + 3);  // sheets, sounds, music and settings, icons
  const std::string png = readFile((b / "sheet.png").string());
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  fs::remove_all(a);
  fs::remove_all(b);
}

TEST(DataGenerator, RankingSettingsAreTheSharedValues) {
  EXPECT_EQ(readFile(dataDir() + "/ranking.ini"),
            "[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n");
}

TEST(DataGenerator, FailsWithAnErrorWhenItCannotWrite) {
  fs::path dir = freshDir("blocked");
  fs::create_directories(dir);
  // A plain file where data/ should go.
  const fs::path blocker = dir / "data";
  { std::ofstream(blocker) << "x"; }
  EXPECT_NE(runGenerator(blocker.string()), 0);
  EXPECT_NE(runGenerator(""), 0) << "usage without an output folder";
  fs::remove_all(dir);
}
