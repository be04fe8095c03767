/*
 * Writes different versions of data/ranking.ini and checks what loadRankingSettings makes of them.
 * A complete file gives the settings; a missing file or one unusable value gives no settings and a
 * problem text that says where to look.
 */
#include "tool/ranking_settings.h"

#include <gtest/gtest.h>

#include "tool_test_support.h"

using namespace tooltest;

using RankingSettingsTest = ToolDirTest;

TEST_F(RankingSettingsTest, ReadsHostAndTheFiveConstants) {
  // P and R show that negative numbers and zero are accepted, while Q and T sit at the two ends of
  // the signed 32-bit range.
  writeFile("data/ranking.ini",
            "[RANKING]\nHOST=ranking.example:81\nP=-7\nQ=2147483647\nR=0\nS=1\nT=-2147483648\n");
  const ToolRankingSettings result = loadRankingSettings();
  ASSERT_TRUE(result.settings) << result.problem;
  EXPECT_EQ(result.settings->host, "ranking.example:81");
  EXPECT_EQ(result.settings->p, -7);
  EXPECT_EQ(result.settings->q, 2147483647);
  EXPECT_EQ(result.settings->r, 0);
  EXPECT_EQ(result.settings->s, 1);
  EXPECT_EQ(result.settings->t, INT32_MIN);
  EXPECT_EQ(rankingPageAddress(*result.settings),
            "http://ranking.example:81/ranking/vx_ranking.cgi");
}

TEST_F(RankingSettingsTest, MissingOrBadValuesAreAProblemNamingTheKey) {
  struct Case {
    std::string file;
    const char* key;
  };
  const std::string good = "HOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n";
  // Apart from the first case, one key is spoiled at a time. With every key in the wrong section,
  // HOST is the one reported. 2147483648 is one past the signed range, and S must be above zero
  // although R may be 0.
  const Case cases[] = {
      {"[OTHER]\n" + good, "HOST"},
      {"[RANKING]\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n", "HOST"},
      {"[RANKING]\nHOST=h\nQ=104729\nR=31\nS=1000003\nT=4099\n", "P"},
      {"[RANKING]\nHOST=h\nP=7919\nQ=12x\nR=31\nS=1000003\nT=4099\n", "Q"},
      {"[RANKING]\nHOST=h\nP=7919\nQ=1\nR=2147483648\nS=1000003\nT=4099\n", "R"},
      {"[RANKING]\nHOST=h\nP=7919\nQ=1\nR=31\nS=0\nT=4099\n", "S"},
      {"[RANKING]\nHOST=h\nP=7919\nQ=1\nR=31\nS=-5\nT=4099\n", "S"},
      {"[RANKING]\nHOST=h\nP=7919\nQ=1\nR=31\nS=1000003\nT=\n", "T"},
  };
  for (const Case& c : cases) {
    writeFile("data/ranking.ini", c.file);
    const ToolRankingSettings result = loadRankingSettings();
    EXPECT_FALSE(result.settings) << c.file;
    // The spaces around the key keep a single letter such as P from matching inside another word
    // of the message.
    EXPECT_NE(result.problem.find(std::string(" ") + c.key + " "), std::string::npos)
        << result.problem;
  }
}

TEST_F(RankingSettingsTest, MissingFileIsAProblem) {
  std::filesystem::remove("data/ranking.ini");
  const ToolRankingSettings result = loadRankingSettings();
  EXPECT_FALSE(result.settings);
  EXPECT_NE(result.problem.find("data/ranking.ini"), std::string::npos);
}
