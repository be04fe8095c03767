#include "tool/submission.h"

#include "platform/platform.h"
#include "platform/shell.h"
#include "tool/name_registration.h"
#include "tool/tool_texts.h"
#include "tool/url_encoding.h"

namespace {

// Names longer than this are cut when read from the name box.
constexpr size_t kNameBoxBytes = 199;

// Signed 32-bit wrap-around, done in unsigned arithmetic where it is defined.
int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Truncating remainder; no divisor (0) leaves 0, and so does -1, whose
// quotient of the smallest value would overflow.
int32_t remainder(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

}  // namespace

int32_t highCheckValue(uint32_t scoreHigh, const RankingSettings& settings) {
  return wrapAdd(wrapMul(static_cast<int32_t>(scoreHigh), settings.p), settings.q);
}

int32_t entryCheckValue(uint32_t scoreLow, uint32_t scoreHigh, int32_t chain,
                        int32_t bestFeverChain, const RankingSettings& settings) {
  int32_t value = wrapAdd(remainder(static_cast<int32_t>(scoreLow), chain),
                          static_cast<int32_t>(scoreHigh));
  value = wrapMul(value, wrapAdd(bestFeverChain, settings.r));
  return wrapAdd(remainder(value, settings.s), settings.t);
}

std::string submissionAddress(const RankingSettings& settings, const std::string& name,
                              const RankingTable& table) {
  const uint32_t scoreLow = table.scoreLow[0];
  const uint32_t scoreHigh = table.scoreHigh[0];
  const int32_t chain = table.chain[0];
  const int32_t bestFeverChain = table.bestFeverChain[0];
  std::string address = rankingPageAddress(settings) + "?v4=";
  appendUrlEncoded(name, address);
  address += "&v6=" + std::to_string(highCheckValue(scoreHigh, settings));
  address += "&v5=";
  appendUrlEncoded(table.dateText(0), address);
  // Every number goes out as a signed 32-bit value.
  address += "&v1=" + std::to_string(static_cast<int32_t>(scoreLow));
  address += "&v2=" + std::to_string(chain);
  address += "&v7=" + std::to_string(bestFeverChain);
  address += "&v3=" +
             std::to_string(entryCheckValue(scoreLow, scoreHigh, chain, bestFeverChain, settings));
  return address;
}

int submitRanking(platform::ToolDialogs& dialog, const RankingTable& table) {
  const RankingSettingsResult settings = loadRankingSettings();
  if (!settings.settings) {
    dialog.show(settings.problem, kToolCaption, platform::BoxButtons::Ok, true);
    return kNotSubmitted;
  }
  std::string name = dialog.nameText();
  if (name.size() > kNameBoxBytes) name.resize(kNameBoxBytes);
  if (name.empty()) {
    dialog.show(kEmptyNameText, kEmptyNameCaption, platform::BoxButtons::Ok, true);
    return kNotSubmitted;
  }
  registerName(name);
  const std::string address = submissionAddress(*settings.settings, name, table);
  // The table passed this test at start-up; it is asked again before sending.
  if (table.computeChecksum() != table.checksum) {
    dialog.show(kChecksumText, kToolCaption, platform::BoxButtons::Ok, false);
    platform::exitProcess(-1);
  }
  platform::shell().openAddress(address);
  return kSubmitted;
}
