// The rules of the online ranking that the tool and the server both follow:
// the [RANKING] settings with the check constants, the two check values, and
// the submission address the tool builds and the server reads back. The
// name rules are in name_rules.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/name_rules.h"

// The ranking server's settings: the page's host and the five check constants.
struct RankingSettings {
  std::string host;             // "name:port" of the ranking server
  int32_t p = 0, q = 0;         // high check value: scoreHigh * P + Q
  int32_t r = 0, s = 1, t = 0;  // entry check value: (...) * (A.C + R) % S + T
};

struct RankingSettingsResult {
  std::optional<RankingSettings> settings;
  bool missingFile = false;  // the file is missing or not a readable regular file
  std::string key;           // otherwise the first key that is missing or wrong
};

// Largest settings file read; a longer one counts as missing.
constexpr size_t kMaxRankingSettingsBytes = 64 * 1024;

// Section RANKING: HOST (not empty) and P, Q, R, S, T, each a decimal 32-bit
// number (optional minus sign, leading zeros allowed: "07919" is 7919); S
// must be positive, since it is a modulus.
RankingSettingsResult parseRankingSettings(const std::vector<uint8_t>& iniBytes);
RankingSettingsResult readRankingSettings(const std::string& path);

// "http://" HOST "/ranking/vx_ranking.cgi".
std::string rankingPageAddress(const RankingSettings& settings);

// The values of a ranking entry that a submission carries and checks.
struct RankingEntry {
  uint32_t scoreLow = 0;
  uint32_t scoreHigh = 0;
  int32_t chain = 0;
  int32_t bestFeverChain = 0;
  bool operator==(const RankingEntry&) const = default;
};

// scoreHigh * P + Q in 32 bits, wrapping.
int32_t highCheckValue(uint32_t scoreHigh, const RankingSettings& settings);

// ((scoreLow % chain) + scoreHigh) * (bestFeverChain + R) % S + T in 32 bits,
// wrapping, remainders truncating. A chain of 0 (and -1, whose quotient of
// the smallest value overflows) takes the first remainder as 0.
int32_t entryCheckValue(const RankingEntry& entry, const RankingSettings& settings);

// The query of a submission, keys v4, v6, v5, v1, v2, v7, v3 in that order,
// without the leading "?".
std::string submissionQuery(const std::string& name, const std::string& date,
                            const RankingEntry& entry, const RankingSettings& settings);

// Longest query read; the tool's longest address is far below it.
constexpr size_t kMaxQueryLength = 4096;
// Largest high score word accepted (the table shows it with two digits).
constexpr uint32_t kMaxScoreHigh = 99;

struct Submission {
  std::string name;  // as sent, percent-decoding undone
  std::string date;  // " YY/MM/DD"
  RankingEntry entry;
};

struct ParsedSubmission {
  std::optional<Submission> submission;
  std::string error;  // short English reason when refused
};

// Percent-decoding of one value; nullopt on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text);

// Reads a submission query: exactly the seven keys, numbers in the tool's
// form (no leading zeros, no plus sign), both check values matching.
ParsedSubmission parseSubmissionQuery(std::string_view query, const RankingSettings& settings);
