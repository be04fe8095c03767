// The address the tool opens is one the ranking server accepts, with the
// values of the entry that was sent.
#include <gtest/gtest.h>

#include <cstring>

#include "server/submission.h"
#include "tool/submission.h"

namespace {

struct Entry {
  std::string name;
  uint32_t scoreLow, scoreHigh;
  int32_t chain, bestFeverChain;
  const char* date;
};

}  // namespace

TEST(ToolServerAgreement, ServerDecodesWhatTheToolSends) {
  RankingSettings settings;
  settings.host = "localhost:8080";
  settings.p = 7919;
  settings.q = 104729;
  settings.r = 31;
  settings.s = 1000003;
  settings.t = 4099;
  const RankingKeys keys{settings.p, settings.q, settings.r, settings.s, settings.t};
  const Entry entries[] = {
      {"A B&C", 123456, 0, 42, 7, " 25/03/24"},
      {"x=1?100%", 999999999, 99, 1000, 2000000, " 99/12/31"},
      {"山田", 50000, 3, 0, 0, " 06/01/01"},
      {std::string(199, '/'), 10001, 0, 1, 1, " 25/01/02"},
  };
  for (const Entry& e : entries) {
    RankingTable table;
    table.scoreLow[0] = e.scoreLow;
    table.scoreHigh[0] = e.scoreHigh;
    table.chain[0] = e.chain;
    table.bestFeverChain[0] = e.bestFeverChain;
    std::memcpy(table.date[0], e.date, 10);
    const std::string address = submissionAddress(settings, e.name, table);
    const std::string prefix = rankingPageAddress(settings) + "?";
    ASSERT_EQ(address.compare(0, prefix.size(), prefix), 0) << address;
    const ParsedSubmission parsed = parseSubmission(address.substr(prefix.size()), keys);
    ASSERT_TRUE(parsed.submission) << parsed.error << " in " << address;
    EXPECT_EQ(parsed.submission->name, e.name);
    EXPECT_EQ(parsed.submission->scoreLow, e.scoreLow);
    EXPECT_EQ(parsed.submission->scoreHigh, e.scoreHigh);
    EXPECT_EQ(parsed.submission->chain, e.chain);
    EXPECT_EQ(parsed.submission->bestFeverChain, e.bestFeverChain);
    EXPECT_EQ(parsed.submission->date, e.date);
  }
}
