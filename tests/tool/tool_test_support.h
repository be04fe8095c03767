// A private working directory per test with the files the tool reads.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "game/records/ranking_table.h"
#include "platform/headless/backend.h"
#include "platform/headless/shell.h"
#include "platform/platform.h"
#include "platform/tool_dialogs.h"

namespace tooltest {

// The settings the test data/ranking.ini holds.
inline constexpr const char* kTestSettings =
    "[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n";
// Carries the same host and port as the HOST line of kTestSettings; change the two together.
inline constexpr const char* kPage = "http://localhost:8080/ranking/vx_ranking.cgi";

// A table whose best entry passes the checks, with a matching checksum.
inline RankingTable passingTable(uint32_t scoreLow = 123456) {
  RankingTable table;
  table.resetToDefaults();
  table.scoreLow[0] = scoreLow;
  table.chain[0] = 42;
  table.bestFeverChain[0] = 7;
  // Nine characters and the terminating zero make the ten bytes copied.
  std::memcpy(table.date[0], " 25/03/24", 10);
  // Taken last, so it is computed from the values set above.
  table.checksum = table.computeChecksum();
  return table;
}

// Binary mode keeps "\n" as one byte on Windows. The temporary stream closes at the end of the
// statement, so the text can be read back at once.
inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
// A file that can't be opened gives nullopt, an empty one an empty string.
inline std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
// The name is relative, so a test enters its own folder first, as ToolDirTest::SetUp does.
inline void writeRanking(const RankingTable& table) {
  const std::vector<uint8_t> bytes = table.toBytes();
  std::ofstream(kRankingFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline const std::vector<std::string>& opened() {
  return platform::headlessShell().openedAddresses;
}

class ToolDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::useHeadless();
    // The random number keeps two runs of the same test out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("pelmora-test-" + std::to_string(std::random_device()()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    // The working directory belongs to the whole process, so relative names in the tool and the
    // helpers above now resolve here.
    std::filesystem::current_path(dir_);
    writeFile("data/ranking.ini", kTestSettings);
  }
  void TearDown() override {
    // Step out first: Windows refuses to remove a process's current directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
};

// The exit code the call ends the tool with, or nullopt when it returns.
inline std::optional<int> exitCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::ProcessExit& exit) {
    // Only ProcessExit is turned into a value; other exceptions pass on to the test.
    return exit.code;
  }
  return std::nullopt;
}

}  // namespace tooltest
