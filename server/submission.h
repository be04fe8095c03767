// A submission of the ranking tool: the query it opens, decoded and checked.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The check constants shared with the tool ("RANKING" section of ranking.ini).
struct RankingKeys {
  int32_t p = 0, q = 0, r = 0, s = 1, t = 0;
};

// Reads HOST-independent keys P, Q, R, S, T; nullopt when one is missing or S <= 0.
std::optional<RankingKeys> loadRankingKeys(const std::string& iniPath);

struct Submission {
  std::string name;  // raw bytes as sent
  uint32_t scoreHigh = 0;
  uint32_t scoreLow = 0;
  int32_t chain = 0;
  int32_t bestFeverChain = 0;
  std::string date;  // " YY/MM/DD"
};

struct ParsedSubmission {
  std::optional<Submission> submission;
  std::string error;  // short reason when refused
};

// Longest query accepted; the tool's longest address is far below it.
constexpr size_t kMaxQueryLength = 4096;
// Largest high score word accepted (the table shows it with two digits).
constexpr uint32_t kMaxScoreHigh = 99;

// The two check values, in signed 32-bit arithmetic with wrap-around.
int32_t highCheckValue(uint32_t scoreHigh, const RankingKeys& keys);
int32_t entryCheckValue(uint32_t scoreHigh, uint32_t scoreLow, int32_t chain,
                        int32_t bestFeverChain, const RankingKeys& keys);

// Percent-decoding of one value; nullopt on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text);

ParsedSubmission parseSubmission(std::string_view query, const RankingKeys& keys);
