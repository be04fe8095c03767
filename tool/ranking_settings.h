// The tool's reading of the ranking server's settings: data/ranking.ini
// through the shared ranking rules, with the box text of a problem.
#pragma once
#include <optional>
#include <string>

#include "game/records/ranking_rules.h"

extern const char* const kRankingSettingsFile;  // "data/ranking.ini"

struct ToolRankingSettings {
  std::optional<RankingSettings> settings;
  std::string problem;  // the box text when settings is empty
};

// A missing (or not regular, or oversized) file, a missing key, a value that
// is not a 32-bit decimal number or an S that is not positive is a problem.
ToolRankingSettings loadRankingSettings();
