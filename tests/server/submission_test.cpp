/*
 * Checks how a score submission's query string is turned into a Submission or refused with a
 * reason. The query helper builds the string with check values computed by the same functions the
 * parser is tested against, and can shift them to make them wrong. Those functions are therefore
 * pinned first with results worked out by hand. The refusal test starts from one good query and
 * changes or removes one part at a time.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/submission.h"

namespace {

// By the expectations below, the first two are the factor and the addend of the high check; the
// other three are the addend to A.C, the modulus and the final addend of the entry check.
const RankingKeys kKeys{7919, 104729, 31, 1000003, 4099};

// The query the tool sends for an entry (name already encoded).
std::string query(const std::string& name, uint32_t high, uint32_t low, int32_t chain, int32_t ac,
                  int v6Delta = 0, int v3Delta = 0, const std::string& date = "%2025%2f03%2f24") {
  // The low part is written as a signed number, so a value above 2147483647 appears negative. v3
  // comes last, which the key removal below has to allow for.
  return "v4=" + name + "&v6=" + std::to_string(highCheckValue(high, kKeys) + v6Delta) +
         "&v5=" + date + "&v1=" + std::to_string(static_cast<int32_t>(low)) +
         "&v2=" + std::to_string(chain) + "&v7=" + std::to_string(ac) +
         "&v3=" + std::to_string(entryCheckValue(high, low, chain, ac, kKeys) + v3Delta);
}

TEST(CheckValues, WrapAroundAndChainZero) {
  // 0 * P + Q, and the entry value of a typical entry.
  EXPECT_EQ(highCheckValue(0, kKeys), 104729);
  // Worked out: 123456 % 42 is 18, 18 * 38 is 684, and adding 4099 gives 4783.
  EXPECT_EQ(entryCheckValue(0, 123456, 42, 7, kKeys), ((123456 % 42) + 0) * (7 + 31) % 1000003 + 4099);
  // chain 0 takes the remainder as 0 instead of failing.
  EXPECT_EQ(entryCheckValue(1, 5000, 0, 0, kKeys), (0 + 1) * 31 % 1000003 + 4099);
  // A product that wraps negative keeps a negative remainder (truncating).
  RankingKeys big{2147483647, 5, 2147483000, 1000003, 0};
  // (7 % 1000000000 + 0) * (1000 + 2147483000) wraps to -2147481184.
  EXPECT_EQ(entryCheckValue(0, 7, 1000000000, 1000, big), -474743);
}

TEST(ParseSubmission, AcceptsTheToolsAddress) {
  // The name holds an escaped "&". The query must be split into its parts before decoding, or the
  // name would be cut at "A B".
  auto parsed = parseSubmission(query("A%20B%26C", 1, 234567890, 42, 7), kKeys);
  ASSERT_TRUE(parsed.submission) << parsed.error;
  EXPECT_EQ(parsed.submission->name, "A B&C");
  EXPECT_EQ(parsed.submission->scoreHigh, 1u);
  EXPECT_EQ(parsed.submission->scoreLow, 234567890u);
  EXPECT_EQ(parsed.submission->chain, 42);
  EXPECT_EQ(parsed.submission->bestFeverChain, 7);
  EXPECT_EQ(parsed.submission->date, " 25/03/24");
}

TEST(ParseSubmission, RefusesBadAddresses) {
  struct Case {
    const char* what;
    std::string query;
  };
  std::string good = query("alice", 0, 50000, 12, 3);
  // Where a number or date is changed, query() still computes matching check values. "negative
  // chain", for example, must be refused for the chain itself and not for a wrong v3.
  std::vector<Case> cases = {
      {"v6 off by one", query("alice", 0, 50000, 12, 3, 1, 0)},
      {"v3 off by one", query("alice", 0, 50000, 12, 3, 0, 1)},
      {"v3 off by minus one", query("alice", 0, 50000, 12, 3, 0, -1)},
      {"negative chain", query("alice", 0, 50000, -12, 3)},
      {"negative A.C", query("alice", 0, 50000, 12, -3)},
      {"negative score", query("alice", 0, static_cast<uint32_t>(-5), 12, 3)},
      {"score low too large", query("alice", 0, 1000000000, 12, 3)},
      {"overflowing number", "v4=a&v6=104729&v5=%2025%2f03%2f24&v1=99999999999&v2=1&v7=0&v3=1"},
      {"leading zeros", "v4=a&v6=0104729&v5=%2025%2f03%2f24&v1=1&v2=1&v7=0&v3=1"},
      {"bad date", query("alice", 0, 50000, 12, 3, 0, 0, "25/03/24")},
      {"month 13", query("alice", 0, 50000, 12, 3, 0, 0, "%2025%2f13%2f24")},
      {"empty name", query("", 0, 50000, 12, 3)},
      {"broken escape", query("a%2", 0, 50000, 12, 3)},
      {"over-long query", query(std::string(kMaxQueryLength, 'a'), 0, 50000, 12, 3)},
      {"repeated key", good + "&v1=5"},
      {"unknown key", good + "&v8=5"},
      {"empty", ""},
  };
  // Each key in turn is left out, which shows that all seven are required.
  for (const char* key : {"v1", "v2", "v3", "v4", "v5", "v6", "v7"}) {
    std::string q = good;
    size_t at = q.find(std::string(key) + "=");
    size_t end = q.find('&', at);
    // The key goes together with the "&" after it. v3 has none, so removing it leaves a trailing
    // "&", which is dropped next; otherwise that could be the cause of the refusal.
    q.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (!q.empty() && q.back() == '&') q.pop_back();
    cases.push_back({key, q});
  }
  // The unchanged query must pass, or the refusals below would prove nothing.
  ASSERT_TRUE(parseSubmission(good, kKeys).submission);
  for (const Case& c : cases) {
    auto parsed = parseSubmission(c.query, kKeys);
    EXPECT_FALSE(parsed.submission) << c.what;
    EXPECT_FALSE(parsed.error.empty()) << c.what;
  }
}

TEST(PercentDecode, KeepsRawBytes) {
  EXPECT_EQ(*percentDecode("%e6%97%a5x"), "\xe6\x97\xa5x");
  // A plus stays a plus; this is not form decoding, where it would mean a space.
  EXPECT_EQ(*percentDecode("a+b%25"), "a+b%");
  // Neither digits that are not hexadecimal nor an escape cut short gives a result.
  EXPECT_FALSE(percentDecode("%zz"));
  EXPECT_FALSE(percentDecode("%4"));
}

}  // namespace
