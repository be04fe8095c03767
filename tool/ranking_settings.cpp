#include "tool/ranking_settings.h"

#include <charconv>

#include "platform/files.h"
#include "platform/ini_file.h"

const char* const kRankingSettingsFile = "data/ranking.ini";

namespace {

constexpr const char* kSection = "RANKING";
constexpr size_t kValueBuffer = 256;

std::optional<int32_t> parseInt32(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string keyProblem(const char* key) {
  return std::string(kRankingSettingsFile) + " の [" + kSection + "] に " + key +
         " が無いか、値が正しくありません";
}

}  // namespace

RankingSettingsResult loadRankingSettings() {
  RankingSettingsResult result;
  if (!platform::fileExists(kRankingSettingsFile)) {
    result.problem = std::string("ランキングの設定ファイル ") + kRankingSettingsFile + " がありません";
    return result;
  }
  RankingSettings settings;
  settings.host = platform::readIniString(kRankingSettingsFile, kSection, "HOST", "", kValueBuffer);
  if (settings.host.empty()) {
    result.problem = keyProblem("HOST");
    return result;
  }
  struct Number {
    const char* key;
    int32_t* value;
  };
  const Number numbers[] = {{"P", &settings.p}, {"Q", &settings.q}, {"R", &settings.r},
                            {"S", &settings.s}, {"T", &settings.t}};
  for (const Number& number : numbers) {
    auto value = parseInt32(
        platform::readIniString(kRankingSettingsFile, kSection, number.key, "", kValueBuffer));
    // S is a modulus: zero or less has no remainder to send.
    if (!value || (number.value == &settings.s && *value <= 0)) {
      result.problem = keyProblem(number.key);
      return result;
    }
    *number.value = *value;
  }
  result.settings = settings;
  return result;
}

std::string rankingPageAddress(const RankingSettings& settings) {
  return "http://" + settings.host + "/ranking/vx_ranking.cgi";
}
