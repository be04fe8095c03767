#include "game/records/replay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "game/gameplay/play_field.h"
#include "game/records/ranking_table.h"
#include "game/shell/game.h"
#include "platform/files.h"
#include "platform/headless/backend.h"
#include "shell/temp_folder.h"

extern RankingTable rankingTable;

namespace {

// The limit of 1 MiB is far above the 151244 bytes of a replay. A file that cannot be read comes
// back empty, so a size check also catches a missing one.
std::vector<uint8_t> fileBytes(const std::string& path) {
  return platform::readFile(path, 1 << 20).value_or(std::vector<uint8_t>{});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Neighbouring values differ and include negative ones, so a shifted or swapped array shows. The
// 32 date characters contain no zero, which makes the comparison cover the whole field.
void fillPattern(ReplayBlock& block) {
  for (int f = 0; f < kRecordFrames; ++f) {
    block.recDx[f] = static_cast<int16_t>(f - 12600);
    block.recDy[f] = static_cast<int16_t>(-f);
    block.recButtons[f] = static_cast<uint16_t>(f % 4);
  }
  for (int i = 0; i < 32; ++i) block.replayDate[i] = static_cast<char>('A' + i);
  block.replayScoreLow = 0x89ABCDEFu;
  block.replaySeed = 32766;
  block.replayReserved = -2;
}

// Each of the three arrays takes 25200 frames of two bytes: recDy starts at 50400, recButtons at
// 100800 and the date at 151200. recDy[1] is therefore at 50402 and recButtons[3] at 100806.
TEST(ReplayBytes, FieldsSitAtTheirOffsetsLittleEndianAndComeBack) {
  auto block = std::make_unique<ReplayBlock>();
  fillPattern(*block);
  std::vector<uint8_t> bytes = Replay::toBytes(*block);
  ASSERT_EQ(bytes.size(), kReplayFileSize);
  // Equal sizes mean the struct has no padding, which the memcmp below relies on.
  EXPECT_EQ(sizeof(ReplayBlock), kReplayFileSize);
  // recDx[0] = -12600, recDy[1] = -1, recButtons[3] = 3.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x10000 - 12600);
  EXPECT_EQ(bytes[50402] | bytes[50403] << 8, 0xFFFF);
  EXPECT_EQ(bytes[100806] | bytes[100807] << 8, 3);
  EXPECT_EQ(bytes[151200], 'A');
  EXPECT_EQ(bytes[151231], 'A' + 31);
  EXPECT_EQ(le32(bytes, 151232), 0x89ABCDEFu);
  EXPECT_EQ(le32(bytes, 151236), 32766u);
  EXPECT_EQ(le32(bytes, 151240), 0xFFFFFFFEu);

  auto back = std::make_unique<ReplayBlock>();
  // Filled with a foreign value first, so a field that fromBytes skipped would differ.
  std::memset(back.get(), 0x55, sizeof *back);
  Replay::fromBytes(*back, bytes.data(), bytes.size());
  EXPECT_EQ(std::memcmp(back.get(), block.get(), sizeof *back), 0);
}

TEST(ReplayBytes, AShortImageReplacesOnlyTheStartOfTheBlock) {
  auto block = std::make_unique<ReplayBlock>();
  fillPattern(*block);
  const uint8_t three[] = {0x34, 0x12, 0x78};
  Replay::fromBytes(*block, three, sizeof three);
  EXPECT_EQ(block->recDx[0], 0x1234);
  // Half a value: only its first (low) byte is replaced.
  EXPECT_EQ(static_cast<uint16_t>(block->recDx[1]), (static_cast<uint16_t>(1 - 12600) & 0xFF00) | 0x78);
  EXPECT_EQ(block->recDx[2], 2 - 12600);
  EXPECT_EQ(block->replaySeed, 32766);
}

// A working folder with replay/ and the play field in a known state.
class ReplayFiles : public ::testing::Test {
 protected:
  // The score of 7500 fits between 8000 and 7000, so an unchanged setup ranks at index 3. Tests
  // that need another place set scoreLow themselves.
  void SetUp() override {
    platform::useHeadless();
    std::filesystem::current_path(folder.path());
    std::filesystem::create_directory("replay");
    Replay::clear();
    playField.replaying = 0;
    playField.scoreHigh = 0;
    playField.scoreLow = 7500;
    playField.chain = 12;
    playField.bestFeverChain = 3;
    game.slowWarning = false;
    game.playSeed = 4242;
    rankingTable.resetToDefaults();  // 10000, 9000, ..., 1000
    for (int f = 0; f < 100; ++f) playField.replay.recDx[f] = static_cast<int16_t>(f * 3);
  }
  // The failing step is global state; left set, it would break the file writes of later tests.
  void TearDown() override { platform::files_testing::failStep(platform::files_testing::Step::None); }
  TempFolder folder{"vx_replay_test"};
};

TEST_F(ReplayFiles, SaveWritesTheBlockWithItsTrailerAndLoadReadsItBack) {
  // Marks the bytes behind the ten of the date text, to show that save() leaves them alone.
  std::memset(playField.replay.replayDate + 10, 'z', 22);
  Replay::save();
  std::vector<uint8_t> bytes = fileBytes("replay/vx_00.rpy");
  ASSERT_EQ(bytes.size(), kReplayFileSize);
  // save() itself fills the trailer, taking the score from playField and the seed from game.
  EXPECT_EQ(le32(bytes, 151232), 7500u);
  EXPECT_EQ(le32(bytes, 151236), 4242u);
  EXPECT_EQ(le32(bytes, 151240), 0u);
  // " YY/MM/DD" and its zero; the bytes behind are written as they stand.
  EXPECT_EQ(bytes[151200], ' ');
  EXPECT_EQ(bytes[151203], '/');
  EXPECT_EQ(bytes[151209], 0);
  EXPECT_EQ(bytes[151210], 'z');
  EXPECT_EQ(bytes[151231], 'z');

  std::vector<uint8_t> saved = Replay::toBytes(playField.replay);
  // Emptied first, so the match below can only come from the file.
  Replay::clear();
  EXPECT_EQ(Replay::load(0), 0);
  EXPECT_EQ(Replay::toBytes(playField.replay), saved);
  EXPECT_EQ(playField.replay.replaySeed, 4242);
}

TEST_F(ReplayFiles, LoadingAMissingFileFailsAndKeepsTheBlock) {
  std::vector<uint8_t> before = Replay::toBytes(playField.replay);
  // load() returns 1 on failure and 0 on success.
  EXPECT_EQ(Replay::load(1), 1);
  EXPECT_EQ(Replay::toBytes(playField.replay), before);
}

TEST_F(ReplayFiles, AShortFileReplacesOnlyTheStart) {
  const std::vector<uint8_t> start = {0xFF, 0x7F, 0x01};
  ASSERT_TRUE(platform::replaceFile("replay/vx_01.rpy", start));
  playField.replay.replaySeed = 99;
  EXPECT_EQ(Replay::load(1), 0);
  EXPECT_EQ(playField.replay.recDx[0], 0x7FFF);
  // recDx[1] was 3, so its high byte is 0 and the new low byte makes it 1. recDx[2] keeps its 6.
  EXPECT_EQ(playField.replay.recDx[1], 0x0001 | (3 & 0xFF00));
  EXPECT_EQ(playField.replay.recDx[2], 6);
  EXPECT_EQ(playField.replay.replaySeed, 99);
}

TEST_F(ReplayFiles, ALongerFileIsReadOnlyAsFarAsTheBlock) {
  std::vector<uint8_t> bytes(kReplayFileSize + 100, 0x01);
  ASSERT_TRUE(platform::replaceFile("replay/vx_00.rpy", bytes));
  EXPECT_EQ(Replay::load(0), 0);
  EXPECT_EQ(playField.replay.replayReserved, 0x01010101);
}

TEST_F(ReplayFiles, ReplayingOrAfterTheWarningNothingIsSaved) {
  for (int which = 0; which < 2; ++which) {
    playField.replaying = which == 0;
    game.slowWarning = which == 1;
    playField.scoreLow = 50000;  // would be first
    EXPECT_EQ(saveRecords().row, -1);
    EXPECT_FALSE(platform::fileExists("replay/vx_00.rpy"));
    EXPECT_FALSE(platform::fileExists("replay/vx_01.rpy"));
    EXPECT_FALSE(platform::fileExists("ranking.dat"));
    EXPECT_EQ(rankingTable.scoreLow[0], 10000u);
  }
}

TEST_F(ReplayFiles, RankFourWritesTheLastPlayAndTheRankingOnly) {
  const std::vector<uint8_t> best(kReplayFileSize, 0xB5);
  ASSERT_TRUE(platform::replaceFile("replay/vx_01.rpy", best));
  EXPECT_EQ(saveRecords().row, 3);
  EXPECT_EQ(fileBytes("replay/vx_00.rpy"), Replay::toBytes(playField.replay));
  EXPECT_EQ(fileBytes("ranking.dat").size(), kRankingFileSize);
  EXPECT_EQ(fileBytes("replay/vx_01.rpy"), best);
}

TEST_F(ReplayFiles, APlayOutsideTheTableStillBecomesTheLastPlay) {
  playField.scoreLow = 10;
  EXPECT_EQ(saveRecords().row, -1);
  EXPECT_EQ(fileBytes("replay/vx_00.rpy").size(), kReplayFileSize);
  EXPECT_FALSE(platform::fileExists("replay/vx_01.rpy"));
  EXPECT_FALSE(platform::fileExists("ranking.dat"));
}

TEST_F(ReplayFiles, FirstPlaceLeavesBothReplaysIdentical) {
  playField.scoreLow = 20000;
  const SaveOutcome saved = saveRecords();
  EXPECT_EQ(saved.row, 0);
  EXPECT_FALSE(saved.lastPlayUnsaved || saved.rankingUnsaved || saved.bestPlayUnsaved);
  std::vector<uint8_t> last = fileBytes("replay/vx_00.rpy");
  ASSERT_EQ(last.size(), kReplayFileSize);
  EXPECT_EQ(fileBytes("replay/vx_01.rpy"), last);
  EXPECT_EQ(le32(last, 151232), 20000u);
}

// Every write failing (a full disk, a failing device): the old files stay
// whole, the table stays as the file holds it, and the outcome says so.
TEST_F(ReplayFiles, AFailedWriteLeavesTheOldFilesAndTheTableAsTheyWere) {
  const std::vector<uint8_t> oldLast(kReplayFileSize, 0x11);
  const std::vector<uint8_t> oldBest(kReplayFileSize, 0x22);
  ASSERT_TRUE(platform::replaceFile("replay/vx_00.rpy", oldLast));
  ASSERT_TRUE(platform::replaceFile("replay/vx_01.rpy", oldBest));
  ASSERT_TRUE(platform::replaceFile(kRankingFileName, rankingTable.toBytes()));
  const std::vector<uint8_t> oldRanking = rankingTable.toBytes();
  using platform::files_testing::Step;
  for (Step step : platform::files_testing::writeSteps()) {
    SCOPED_TRACE(static_cast<int>(step));
    platform::files_testing::failStep(step);
    playField.scoreLow = 30000 + static_cast<uint32_t>(step);  // first place every time
    const SaveOutcome saved = saveRecords();
    EXPECT_EQ(saved.row, -1);
    EXPECT_TRUE(saved.lastPlayUnsaved);
    EXPECT_TRUE(saved.rankingUnsaved);
    // Not tried: the ranking on disk still names the older best play.
    EXPECT_FALSE(saved.bestPlayUnsaved);
    EXPECT_EQ(rankingTable.toBytes(), oldRanking);
    EXPECT_EQ(fileBytes("replay/vx_00.rpy"), oldLast);
    EXPECT_EQ(fileBytes("replay/vx_01.rpy"), oldBest);
    EXPECT_EQ(fileBytes(kRankingFileName), oldRanking);
  }
  platform::files_testing::failStep(Step::None);
  auto leftovers = std::distance(std::filesystem::directory_iterator("replay"),
                                 std::filesystem::directory_iterator());
  EXPECT_EQ(leftovers, 2);
}

// One file at a time cannot be written (a folder stands in its place): the
// outcome names that one, the others are written, and a row is kept only
// when the ranking file holds it.
TEST_F(ReplayFiles, EachFileThatCannotBeWrittenIsReportedAlone) {
  const struct {
    const char* blocked;
    uint32_t score;
    int row;
    bool last, ranking, best;
  } cases[] = {
      {"replay/vx_00.rpy", 20000, 0, true, false, false},
      {"replay/vx_00.rpy", 9500, 1, true, false, false},
      {"ranking.dat", 20000, -1, false, true, false},
      {"ranking.dat", 9500, -1, false, true, false},
      {"replay/vx_01.rpy", 20000, 0, false, false, true},
      {"replay/vx_01.rpy", 9500, 1, false, false, false},  // not first: never tried
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.blocked) + " " + std::to_string(c.score);
    SCOPED_TRACE(name);
    // A working folder of its own, the play as SetUp leaves it.
    const auto dir = folder.path() / std::to_string(&c - cases);
    std::filesystem::create_directories(dir / "replay");
    std::filesystem::current_path(dir);
    rankingTable.resetToDefaults();
    checkBestPlay();
    std::filesystem::create_directory(c.blocked);
    playField.scoreLow = c.score;
    const SaveOutcome saved = saveRecords();
    EXPECT_EQ(saved.row, c.row);
    EXPECT_EQ(saved.lastPlayUnsaved, c.last);
    EXPECT_EQ(saved.rankingUnsaved, c.ranking);
    EXPECT_EQ(saved.bestPlayUnsaved, c.best);
    // The table in memory is the one on disk (none: the defaults).
    RankingTable onDisk;
    onDisk.load();
    for (int i = 0; i < kRankingRows; ++i) {
      EXPECT_EQ(rankingTable.scoreLow[i], onDisk.scoreLow[i]) << "row " << i;
      EXPECT_EQ(rankingTable.dateText(i), onDisk.dateText(i)) << "row " << i;
    }
    EXPECT_EQ(rankingTable.scoreLow[c.score > 10000 ? 0 : 1] == c.score, !c.ranking);
    if (!c.last) {
      EXPECT_EQ(fileBytes("replay/vx_00.rpy"), Replay::toBytes(playField.replay));
    }
    // F2 plays something else than rank 1 only when the best play's own
    // write failed (here over something that is there: the folder).
    EXPECT_EQ(bestPlayDisagrees(), c.best);
  }
}

// A save of a new first place cut off (the process killed) after each of
// its writes: at the next start the best play's replay is rank 1's, the
// earlier pair kept or the cut-off save completed, never a mismatch.
TEST_F(ReplayFiles, ASaveCutOffAfterAnyWriteLeavesThePairAgreeingAtTheNextStart) {
  const char* const order[] = {"replay/vx_00.rpy", "ranking.dat", "replay/vx_01.rpy"};
  for (bool earlierBest : {true, false}) {
    for (int written = 0; written <= 3; ++written) {
      SCOPED_TRACE(std::string(earlierBest ? "earlier best play, " : "first best play, ") +
                   std::to_string(written) + " writes done");
      const auto dir = folder.path() / ("cut" + std::to_string(earlierBest) + std::to_string(written));
      std::filesystem::create_directories(dir / "replay");
      std::filesystem::current_path(dir);
      rankingTable.load();  // no file: the defaults
      if (earlierBest) {
        playField.scoreLow = 20000;
        playField.replay.recDx[0] = 111;
        ASSERT_EQ(saveRecords().row, 0);
      }
      std::vector<std::vector<uint8_t>> before;
      for (const char* name : order) before.push_back(fileBytes(name));
      playField.scoreLow = 30000;
      playField.replay.recDx[0] = 222;
      ASSERT_EQ(saveRecords().row, 0);
      const std::vector<uint8_t> newPlay = fileBytes("replay/vx_00.rpy");
      // The writes not yet done when the process died: their old files.
      for (int k = written; k < 3; ++k) {
        if (before[k].empty()) {
          std::filesystem::remove(order[k]);
        } else {
          ASSERT_TRUE(platform::replaceFile(order[k], before[k]));
        }
      }

      rankingTable.load();
      const BestPlayState state = checkBestPlay();
      EXPECT_FALSE(bestPlayDisagrees());
      const bool rankingIsNew = written >= 2;
      EXPECT_EQ(rankingTable.scoreLow[0], rankingIsNew ? 30000u : earlierBest ? 20000u : 10000u);
      EXPECT_EQ(state, written == 2 ? BestPlayState::Completed : BestPlayState::Agrees);
      if (rankingIsNew) {
        EXPECT_EQ(fileBytes("replay/vx_01.rpy"), newPlay);
      } else if (earlierBest) {
        EXPECT_EQ(fileBytes("replay/vx_01.rpy"), before[2]);
      } else {
        EXPECT_FALSE(platform::fileExists("replay/vx_01.rpy"));
      }
    }
  }
}

// What no cut-off save leaves: a best replay that is not rank 1's play and
// no last play that is. The check says so and leaves the files alone.
TEST_F(ReplayFiles, ABestReplayOfAnotherPlayIsToldAndLeftAlone) {
  playField.scoreLow = 20000;
  ASSERT_EQ(saveRecords().row, 0);
  const auto rankOnes = fileBytes("replay/vx_01.rpy");
  const struct {
    const char* what;
    std::vector<uint8_t> best;
  } cases[] = {
      {"another play's score", [&] { auto b = rankOnes; b[151232] ^= 1; return b; }()},
      {"another play's date", [&] { auto b = rankOnes; b[151201] ^= 1; return b; }()},
      {"a byte short", std::vector<uint8_t>(rankOnes.begin(), rankOnes.end() - 1)},
      {"empty", {}},
  };
  playField.scoreLow = 500;  // the last play: not in the table
  ASSERT_EQ(saveRecords().row, -1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::replaceFile("replay/vx_01.rpy", c.best));
    rankingTable.load();
    EXPECT_EQ(checkBestPlay(), BestPlayState::Disagrees);
    EXPECT_TRUE(bestPlayDisagrees());
    EXPECT_EQ(fileBytes("replay/vx_01.rpy"), c.best);
  }
  // Set right by the next first place.
  playField.scoreLow = 40000;
  ASSERT_EQ(saveRecords().row, 0);
  EXPECT_FALSE(bestPlayDisagrees());
  EXPECT_EQ(checkBestPlay(), BestPlayState::Agrees);
}

TEST_F(ReplayFiles, WithoutTheReplayFolderTheRankingIsStillEntered) {
  std::filesystem::remove("replay");
  playField.scoreLow = 20000;
  const SaveOutcome saved = saveRecords();
  EXPECT_EQ(saved.row, 0);
  EXPECT_TRUE(saved.lastPlayUnsaved);
  EXPECT_TRUE(saved.bestPlayUnsaved);
  EXPECT_FALSE(saved.rankingUnsaved);
  EXPECT_EQ(rankingTable.scoreLow[0], 20000u);
  EXPECT_TRUE(platform::fileExists("ranking.dat"));
  EXPECT_FALSE(platform::fileExists("replay/vx_00.rpy"));
  // Nothing for F2 to play: nothing wrong to say on the title.
  EXPECT_FALSE(bestPlayDisagrees());
}

}  // namespace
