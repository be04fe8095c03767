// The ranking server's settings: the page's host and the five constants of
// the check values. They are a key shared with the server, so they live in
// data/ranking.ini and not in the program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

extern const char* const kRankingSettingsFile;  // "data/ranking.ini"

struct RankingSettings {
  std::string host;  // "name:port" of the ranking server
  int32_t p = 0, q = 0;         // high check value: scoreHigh * P + Q
  int32_t r = 0, s = 1, t = 0;  // entry check value: (...) * (A.C + R) % S + T
};

struct RankingSettingsResult {
  std::optional<RankingSettings> settings;
  std::string problem;  // the box text when settings is empty
};

// Reads section RANKING of data/ranking.ini. A missing file, a missing key,
// a value that is not a 32-bit decimal number or an S that is not positive
// is a problem.
RankingSettingsResult loadRankingSettings();

// "http://" HOST "/ranking/vx_ranking.cgi".
std::string rankingPageAddress(const RankingSettings& settings);
