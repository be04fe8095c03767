/*
 * Puts one list of ranking.dat contents through two levels: checkRankingFile for the bare verdict,
 * then the whole tool for what the player sees. Each round removes ranking.dat first, so the
 * case's own prepare step alone decides what is there. A case with no box text must open the
 * dialog and end with 0, the others must end with -1 after one box.
 */
#include "platform/headless/tool_dialogs.h"
#include "tool/startup_checks.h"

#include <gtest/gtest.h>

#include "tool/pelmora_app.h"
#include "tool_test_support.h"

using namespace tooltest;

namespace {

struct CheckCase {
  const char* what;
  std::function<void()> prepare;  // writes ranking.dat or not
  RankingCheck result;
  const char* text;  // the box, or nullptr when the dialog opens
};

// The checksum is taken over the defaults, so the case is refused for its score and not for a
// mismatch.
void writeDefaultTable() {
  RankingTable table;
  table.resetToDefaults();
  table.checksum = table.computeChecksum();
  writeRanking(table);
}

}  // namespace

class StartupChecksTest : public ToolDirTest {
 protected:
  static std::vector<CheckCase> cases() {
    return {
        {"no file", [] {}, RankingCheck::NoFile, "(∩ ﾟдﾟ)ファイル無いよ"},
        {"default table, best exactly 10000", writeDefaultTable, RankingCheck::ScoreTooLow,
         "ハイスコアが低すぎます"},
        {"best 10001 passes", [] { writeRanking(passingTable(10001)); }, RankingCheck::Passed,
         nullptr},
        {"high word 1 does not help a low word of 5000",
         [] {
           // The checksum is taken again after the high word changes, so only the score can refuse
           // the table: 5000 stays below the limit although scoreHigh is 1.
           RankingTable table = passingTable(5000);
           table.scoreHigh[0] = 1;
           table.checksum = table.computeChecksum();
           writeRanking(table);
         },
         RankingCheck::ScoreTooLow, "ハイスコアが低すぎます"},
        {"edited by hand",
         [] {
           // The low word becomes 200001 while the checksum still belongs to 200000. The score is
           // well above the limit, so only the mismatch can refuse it.
           RankingTable table = passingTable(200000);
           table.scoreLow[0] += 1;
           writeRanking(table);
         },
         RankingCheck::ChecksumMismatch, "ランキングデータのチェックサムが一致しません"},
        {"empty file: all zero, checksum 0 holds, score too low",
         [] { writeFile("ranking.dat", ""); }, RankingCheck::ScoreTooLow,
         "ハイスコアが低すぎます"},
    };
  }
};

TEST_F(StartupChecksTest, ChecksInOrder) {
  for (const CheckCase& c : cases()) {
    std::filesystem::remove("ranking.dat");
    c.prepare();
    RankingTable table;
    EXPECT_EQ(checkRankingFile(table), c.result) << c.what;
  }
}

// The registered name matters: without one, a failed check would go on to the register form after
// the box.
TEST_F(StartupChecksTest, FailedCheckWithANameRegisteredEndsWithMinusOne) {
  writeFile("config.ini", "[CONFIG]\nNAME=tester\n");
  for (const CheckCase& c : cases()) {
    std::filesystem::remove("ranking.dat");
    c.prepare();
    platform::HeadlessToolDialogs dialog;
    // Used up only by the passing case, since the failing ones never open a form.
    dialog.events = {platform::DialogEvent::Close};
    const std::optional<int> code = exitCodeOf([&] { runPelmora(dialog); });
    if (c.text == nullptr) {
      EXPECT_EQ(code, 0) << c.what;
      EXPECT_EQ(dialog.openedForms.size(), 1u) << c.what;
      EXPECT_TRUE(dialog.boxes.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(code, -1) << c.what;
    ASSERT_EQ(dialog.boxes.size(), 1u) << c.what;
    EXPECT_EQ(dialog.boxes[0].text, c.text) << c.what;
    EXPECT_EQ(dialog.boxes[0].caption, "(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ");
    EXPECT_EQ(dialog.boxes[0].buttons, platform::BoxButtons::Ok);
    EXPECT_FALSE(dialog.boxes[0].ownedByDialog);
    EXPECT_TRUE(dialog.openedForms.empty()) << c.what;
  }
  EXPECT_EQ(readText("config.ini"), "[CONFIG]\nNAME=tester\n");
}
