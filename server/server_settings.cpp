/*
 * Builds the server's settings from one ini file, whose path comes from the environment or a
 * default, and a second file it names for the ranking constants. The first is read once into
 * memory and its keys are taken from those bytes. The first problem ends the reading, so the
 * result holds either complete settings or a problem text, never both.
 */
#include "server/server_settings.h"

#include <charconv>
#include <cstdlib>

#include "platform/files.h"
#include "platform/ini_file.h"

std::string serverSettingsPath() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("VX_RANKING_CONFIG"); env && *env) return env;
  return kDefaultServerSettingsPath;
}

ServerSettingsResult readServerSettings(const std::string& path) {
  ServerSettingsResult result;
  std::string why;
  auto bytes = platform::readRegularFile(path, kMaxServerSettingsBytes, &why);
  if (!bytes) {
    result.problem = "the settings file " + path + " is " + why;
    return result;
  }
  ServerSettings settings;
  // An absent key and a blank one both come back empty, so the checks below treat them alike.
  auto value = [&](const char* key) {
    return platform::readIniStringFrom(*bytes, "SERVER", key, "", 4096);
  };
  settings.database = value("DATABASE");
  if (settings.database.empty()) {
    result.problem = "the settings file " + path + " has no DATABASE in [SERVER]";
    return result;
  }
  const std::string rankingPath = value("SETTINGS");
  if (rankingPath.empty()) {
    result.problem = "the settings file " + path + " has no SETTINGS in [SERVER]";
    return result;
  }
  auto ranking = readRankingSettings(rankingPath);
  if (!ranking.settings) {
    result.problem = ranking.missingFile
                         ? "the ranking settings " + rankingPath + " are missing or not a regular file"
                         : "the ranking settings " + rankingPath + " have no usable " + ranking.key +
                               " in [RANKING]";
    return result;
  }
  settings.ranking = *ranking.settings;
  // May stay empty: the server still runs, but answers replay uploads with a 503.
  settings.gameFolder = value("GAME");
  if (std::string seconds = value("CHECK_SECONDS"); !seconds.empty()) {
    int n = 0;
    auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), n);
    // The whole value must be a number, so "20s" is refused rather than read as 20. An absent key
    // keeps the default.
    if (ec != std::errc() || end != seconds.data() + seconds.size() || n < 1 || n > 600) {
      result.problem = "the settings file " + path + " has a CHECK_SECONDS that is not 1 to 600";
      return result;
    }
    settings.checkSeconds = n;
  }
  if (std::string checks = value("CHECKS"); !checks.empty()) {
    int n = 0;
    auto [end, ec] = std::from_chars(checks.data(), checks.data() + checks.size(), n);
    if (ec != std::errc() || end != checks.data() + checks.size() || n < 1 || n > 64) {
      result.problem = "the settings file " + path + " has a CHECKS that is not 1 to 64";
      return result;
    }
    settings.checks = n;
  }
  if (std::string folder = value("RUN_FOLDER"); !folder.empty()) settings.runFolder = folder;
  result.settings = settings;
  return result;
}
