/*
 * Passes on the settings from readRankingSettings and turns a failure into Japanese box text,
 * which names the missing file or else the key that could not be used.
 */
#include "tool/ranking_settings.h"

const char* const kRankingSettingsFile = "data/ranking.ini";

ToolRankingSettings loadRankingSettings() {
  ToolRankingSettings result;
  const RankingSettingsResult read = readRankingSettings(kRankingSettingsFile);
  if (read.missingFile) {
    result.problem = std::string("ランキングの設定ファイル ") + kRankingSettingsFile + " がありません";
  } else if (!read.settings) {
    result.problem = std::string(kRankingSettingsFile) + " の [RANKING] に " + read.key +
                     " が無いか、値が正しくありません";
  }
  result.settings = read.settings;
  return result;
}
