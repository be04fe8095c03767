/*
 * Pins the address made from a ranking entry character by character, then what submitRanking does
 * around it. The tests together fix an order: an empty name or unusable settings stop the sending
 * before config.ini is touched, then the name is written, then the table's checksum is compared,
 * and only then is the address opened. A refusal the user can correct returns kNotSubmitted with a
 * box, while a changed table ends the tool with -1.
 */
#include "platform/headless/tool_dialogs.h"
#include "tool/submission.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "support/ranking_test_settings.h"
#include "tool/name_registration.h"
#include "tool_test_support.h"

using namespace tooltest;

namespace {

// The port is part of the host here, and the page must stay the one kPage names, because every
// expected address starts with kPage.
RankingSettings testSettings() { return rankingTestSettings("localhost:8080"); }

struct Entry {
  uint32_t scoreLow, scoreHigh;
  int32_t chain, bestFeverChain;
};

// The date must be nine characters: with the closing zero they are the ten bytes copied, and a
// shorter text would be read past its end. The checksum comes last so that it covers the fields
// set before it.
RankingTable tableWith(const Entry& e, const char* date) {
  RankingTable table;
  table.resetToDefaults();
  table.scoreLow[0] = e.scoreLow;
  table.scoreHigh[0] = e.scoreHigh;
  table.chain[0] = e.chain;
  table.bestFeverChain[0] = e.bestFeverChain;
  std::memcpy(table.date[0], date, 10);
  table.checksum = table.computeChecksum();
  return table;
}

}  // namespace

// Expected values worked out apart from the code, with 32-bit wrap-around.
TEST(SubmissionAddress, KeysInOrderWithSignedWrappedCheckValues) {
  struct Case {
    const char* what;
    Entry entry;
    std::string name;
    std::string query;
  };
  // The expected numbers follow v6 = scoreHigh * P + Q and v3 = (scoreLow % chain + scoreHigh) *
  // (bestFeverChain + R) % S + T, each step wrapped to signed 32 bits. For the plain entry, 123456
  // % 42 is 18, times 7 + 31 is 684, plus 4099 is 4783. With scoreHigh 300000, v6 is 2375804729,
  // which wraps to -1919162567. In the last case the low word counts as -1294967296, whose
  // remainder by 10 is -6, so v3 is (-6 + 1) * 31 + 4099 = 3944.
  const Case cases[] = {
      {"plain entry", {123456, 0, 42, 7}, "A B&C",
       "?v4=A%20B%26C&v6=104729&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=7&v3=4783"},
      {"high word wraps v6 negative, negative fever chain makes v3 negative",
       {123456, 300000, 42, -100}, "x=1?",
       "?v4=x%3d1%3f&v6=-1919162567&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=-100&v3=-697083"},
      {"product wraps before the remainder", {123456, 300000, 42, 100000}, "Player01",
       "?v4=Player01&v6=-1919162567&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=100000&v3=-666256"},
      {"fever chain plus R wraps", {999999999, 999, 1000, 2147483647}, "p",
       "?v4=p&v6=8015810&v5=%2025%2f03%2f24&v1=999999999&v2=1000&v7=2147483647&v3=64039"},
      {"chain 0 takes the remainder as 0", {50000, 0, 0, 3}, "100%",
       "?v4=100%25&v6=104729&v5=%2025%2f03%2f24&v1=50000&v2=0&v7=3&v3=4099"},
      {"low word above the signed range is sent signed", {3000000000u, 1, 10, 0}, "山田",
       "?v4=\xe5\xb1\xb1\xe7\x94\xb0&v6=112648&v5=%2025%2f03%2f24&v1=-1294967296&v2=10&v7=0&v3=3944"},
  };
  for (const Case& c : cases) {
    // The whole address is compared, so the order of the keys and the lower-case hex digits of the
    // escapes count as well.
    EXPECT_EQ(submissionAddress(testSettings(), c.name, tableWith(c.entry, " 25/03/24")),
              std::string(kPage) + c.query)
        << c.what;
  }
}

TEST(SubmissionAddress, NeverCutsALongEncodedName) {
  // 199 characters that all need encoding: three bytes each in the address.
  const std::string name(199, ' ');
  std::string encoded;
  for (int i = 0; i < 199; ++i) encoded += "%20";
  const std::string address =
      submissionAddress(testSettings(), name, tableWith({123456, 0, 42, 7}, " 25/03/24"));
  // The values behind the 597 characters of the encoded name are compared too, so a cut at any
  // place shows.
  EXPECT_EQ(address, std::string(kPage) + "?v4=" + encoded +
                         "&v6=104729&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=7&v3=4783");
}

class SubmitRankingTest : public ToolDirTest {
 protected:
  platform::HeadlessToolDialogs dialog;
};

// SOUND is there to show that writing NAME keeps the other keys of the section.
TEST_F(SubmitRankingTest, WritesTheNameThenOpensTheAddress) {
  writeFile("config.ini", "[CONFIG]\nSOUND=0\n");
  dialog.name = "A B&C";
  EXPECT_EQ(submitRanking(dialog, passingTable()), kSubmitted);
  EXPECT_EQ(platform::readIniString(configFilePath(), "CONFIG", "NAME", "", 200), "A B&C");
  EXPECT_EQ(platform::readIniString(configFilePath(), "CONFIG", "SOUND", "", 200), "0");
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], std::string(kPage) +
                             "?v4=A%20B%26C&v6=104729&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=7&v3=4783");
  EXPECT_TRUE(dialog.boxes.empty());
}

TEST_F(SubmitRankingTest, EmptyNameBoxAsksForANameAndDoesNothingElse) {
  dialog.name = "";
  EXPECT_EQ(submitRanking(dialog, passingTable()), kNotSubmitted);
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0].text, "名前を入力してくださいまし");
  EXPECT_EQ(dialog.boxes[0].caption, "￣,_√)");
  EXPECT_TRUE(dialog.boxes[0].ownedByDialog);
  // Fails even if config.ini were merely created without a name in it.
  EXPECT_FALSE(readText("config.ini"));
  EXPECT_TRUE(opened().empty());
}

TEST_F(SubmitRankingTest, ChangedTableEndsWithMinusOneAfterTheNameIsWritten) {
  RankingTable table = passingTable();
  // The checksum is left as it was, so it no longer fits the low word.
  table.scoreLow[0] += 1;
  dialog.name = "tester";
  // The tool ends inside submitRanking here, so there is no return value to compare, only the exit
  // code.
  EXPECT_EQ(exitCodeOf([&] { submitRanking(dialog, table); }), -1);
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0].text, "ランキングデータのチェックサムが一致しません");
  EXPECT_EQ(dialog.boxes[0].caption, "(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ");
  EXPECT_FALSE(dialog.boxes[0].ownedByDialog);
  EXPECT_EQ(platform::readIniString(configFilePath(), "CONFIG", "NAME", "", 200), "tester");
  EXPECT_TRUE(opened().empty());
}

TEST_F(SubmitRankingTest, UnusableSettingsSayWhichAndSendNothing) {
  // The second file has every key but S: one missing value is enough to refuse the settings.
  const char* files[] = {
      nullptr,  // no data/ranking.ini at all
      "[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nT=4099\n",
  };
  for (const char* file : files) {
    // The file has to go first, or the nullptr round would find settings that can be used.
    std::filesystem::remove("data/ranking.ini");
    if (file) writeFile("data/ranking.ini", file);
    dialog.boxes.clear();
    dialog.name = "tester";
    EXPECT_EQ(submitRanking(dialog, passingTable()), kNotSubmitted);
    ASSERT_EQ(dialog.boxes.size(), 1u);
    EXPECT_NE(dialog.boxes[0].text.find("data/ranking.ini"), std::string::npos)
        << dialog.boxes[0].text;
    EXPECT_FALSE(readText("config.ini"));
    EXPECT_TRUE(opened().empty());
  }
}
