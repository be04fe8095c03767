// The address the tool opens is one the server's reading of the ranking
// rules accepts, with the values of the entry that was sent.
#include <gtest/gtest.h>

#include <cstring>

#include "game/records/ranking_rules.h"
#include "tool/submission.h"

TEST(ToolServerAgreement, ServerReadsBackWhatTheToolSends) {
  // One settings file, read once by the shared reader, leading zero included.
  const std::string ini =
      "[RANKING]\nHOST=localhost:8080\nP=07919\nQ=104729\nR=31\nS=1000003\nT=4099\n";
  const auto read = parseRankingSettings(std::vector<uint8_t>(ini.begin(), ini.end()));
  ASSERT_TRUE(read.settings) << read.key;
  const RankingSettings& settings = *read.settings;
  struct Case {
    std::string name;
    RankingEntry entry;
    const char* date;
  };
  const Case cases[] = {
      {"A B&C", {123456, 0, 42, 7}, " 25/03/24"},
      {"x=1?100%", {999999999, 99, 1000, 2000000}, " 99/12/31"},
      {"low and high apart", {5000, 1, 7, 0}, " 25/03/24"},
      {"\xe5\xb1\xb1\xe7\x94\xb0", {50000, 3, 0, 0}, " 06/01/01"},
      {std::string(199, '/'), {10001, 0, 1, 1}, " 25/01/02"},
  };
  for (const Case& c : cases) {
    RankingTable table;
    table.scoreLow[0] = c.entry.scoreLow;
    table.scoreHigh[0] = c.entry.scoreHigh;
    table.chain[0] = c.entry.chain;
    table.bestFeverChain[0] = c.entry.bestFeverChain;
    std::memcpy(table.date[0], c.date, 10);
    const std::string address = submissionAddress(settings, c.name, table);
    const std::string prefix = rankingPageAddress(settings) + "?";
    ASSERT_EQ(address.compare(0, prefix.size(), prefix), 0) << address;
    const ParsedSubmission parsed = parseSubmissionQuery(address.substr(prefix.size()), settings);
    ASSERT_TRUE(parsed.submission) << parsed.error << " in " << address;
    EXPECT_EQ(parsed.submission->name, c.name);
    EXPECT_EQ(parsed.submission->entry, c.entry) << c.name;
    EXPECT_EQ(parsed.submission->date, c.date);
  }
}
