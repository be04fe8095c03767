// The save of a new first place killed (SIGKILL) at random moments, over
// many runs: at the next start the best play's replay is always rank 1's
// play, the earlier pair kept or the cut-off save completed. Prints where
// the kills fell and what the start-up check did.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "game/gameplay/play_field.h"
#include "game/records/ranking_table.h"
#include "game/records/replay.h"
#include "game/shell/game.h"
#include "platform/files.h"
#include "platform/headless/backend.h"
#include "shell/temp_folder.h"

extern RankingTable rankingTable;

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const char* path) {
  return platform::readFile(path, 1 << 20).value_or(std::vector<uint8_t>{});
}

constexpr const char* kFiles[] = {"replay/vx_00.rpy", "ranking.dat", "replay/vx_01.rpy"};

struct Snapshot {
  std::vector<uint8_t> files[3];
  static Snapshot take() {
    Snapshot s;
    for (int k = 0; k < 3; ++k) s.files[k] = fileBytes(kFiles[k]);
    return s;
  }
  void restore() const {
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(platform::replaceFile(kFiles[k], files[k]));
  }
};

// The play about to be saved: a new first place, its input marked by run.
void setUpPlay(uint32_t score, int16_t mark) {
  playField.replaying = 0;
  playField.scoreHigh = 0;
  playField.scoreLow = score;
  playField.chain = 5;
  playField.bestFeverChain = 1;
  playField.replay.recDx[0] = mark;
  game.slowWarning = false;
}

TEST(RecordPairKill, AKilledSaveNeverLeavesRankOneWithoutItsReplay) {
  TempFolder folder{"vx_pair_kill"};
  const fs::path back = fs::current_path();
  fs::current_path(folder.path());
  fs::create_directory("replay");
  platform::useHeadless();
  Replay::clear();
  rankingTable.load();

  // The earlier pair: a first place saved whole.
  setUpPlay(20000, 1);
  ASSERT_EQ(saveRecords().row, 0);
  const Snapshot earlier = Snapshot::take();

  // How long a whole save takes here: the kills fall over that time.
  setUpPlay(30000, 2);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(saveRecords().row, 0);
  const double saveMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  constexpr int kRuns = 300;
  // Where the kill fell: after 0, 1, 2 or all 3 writes.
  int fell[4] = {};
  int agreed = 0, completed = 0, disagreed = 0, wrongBytes = 0;
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> at(0.0, saveMs * 1.3);
  for (int run = 0; run < kRuns; ++run) {
    earlier.restore();
    rankingTable.load();
    setUpPlay(30000 + static_cast<uint32_t>(run), static_cast<int16_t>(100 + run));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
      saveRecords();
      _exit(0);
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    const auto wait = std::chrono::duration<double, std::milli>(at(random));
    std::this_thread::sleep_for(wait);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    const Snapshot left = Snapshot::take();
    int written = 0;
    while (written < 3 && left.files[written] != earlier.files[written]) ++written;
    ++fell[written];

    // The next start.
    rankingTable.load();
    switch (checkBestPlay()) {
      case BestPlayState::Agrees: ++agreed; break;
      case BestPlayState::Completed: ++completed; break;
      case BestPlayState::Disagrees: ++disagreed; break;
    }
    // Rank 1's play is in the best play's file, byte for byte.
    const bool rankingNew = rankingTable.scoreLow[0] != 20000u;
    const auto best = fileBytes("replay/vx_01.rpy");
    if (best != (rankingNew ? fileBytes("replay/vx_00.rpy") : earlier.files[2])) ++wrongBytes;
  }
  fs::current_path(back);

  std::printf("whole save: %.2f ms; %d kills at random moments over 1.3 times that\n", saveMs, kRuns);
  std::printf("%-44s %5s\n", "killed", "runs");
  std::printf("%-44s %5d\n", "before the last play's replay was written", fell[0]);
  std::printf("%-44s %5d\n", "after it, before the ranking", fell[1]);
  std::printf("%-44s %5d\n", "after the ranking, before the best replay", fell[2]);
  std::printf("%-44s %5d\n", "after all three writes", fell[3]);
  std::printf("%-44s %5s\n", "next start", "runs");
  std::printf("%-44s %5d\n", "best replay already rank 1's", agreed);
  std::printf("%-44s %5d\n", "completed from the last play's replay", completed);
  std::printf("%-44s %5d\n", "rank 1 without its replay", disagreed);
  EXPECT_EQ(disagreed, 0);
  EXPECT_EQ(wrongBytes, 0);
  EXPECT_EQ(fell[0] + fell[1] + fell[2] + fell[3], kRuns);
}

}  // namespace
