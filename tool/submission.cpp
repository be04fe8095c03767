/*
 * Turns a press of the send button into a saved name and an opened address. Unusable settings or a
 * bad name return kNotSubmitted before anything is saved, so the dialog can go on. From the save
 * onwards a failure ends the process instead.
 */
#include "tool/submission.h"

#include "platform/platform.h"
#include "platform/shell.h"
#include "tool/name_check.h"
#include "tool/name_registration.h"
#include "tool/tool_texts.h"

namespace {

// Names longer than this are cut when read from the name box.
constexpr size_t kNameBoxBytes = kMaxNameBytes;

}  // namespace

void endWithNameNotSaved(platform::ToolDialogs& dialog, const std::string& why) {
  dialog.show(std::string(kNameNotSavedText) + "\n" + configFilePath() + ": " + why, kToolCaption,
              platform::BoxButtons::Ok, true);
  platform::exitProcess(-1);
}

std::string submissionAddress(const RankingSettings& settings, const std::string& name,
                              const RankingTable& table) {
  // The score travels as two words, low and high, taken from the same slot as the date.
  const RankingEntry entry{table.scoreLow[0], table.scoreHigh[0], table.chain[0],
                           table.bestFeverChain[0]};
  return rankingPageAddress(settings) + "?" + submissionQuery(name, table.dateText(0), entry, settings);
}

int submitRanking(platform::ToolDialogs& dialog, const RankingTable& table) {
  const ToolRankingSettings settings = loadRankingSettings();
  if (!settings.settings) {
    dialog.show(settings.problem, kToolCaption, platform::BoxButtons::Ok, true);
    return kNotSubmitted;
  }
  std::string name = dialog.nameText();
  // The cut comes before the name rules and the save, so the name that is checked, stored and sent
  // is the same one.
  if (name.size() > kNameBoxBytes) name.resize(kNameBoxBytes);
  if (name.empty()) {
    dialog.show(kEmptyNameText, kEmptyNameCaption, platform::BoxButtons::Ok, true);
    return kNotSubmitted;
  }
  // The ranking's own name rules, before anything is written or sent.
  if (const NameFault fault = nameFault(name); fault != NameFault::None) {
    dialog.show(nameRefusalText(kNameRefusedText, fault), kToolCaption, platform::BoxButtons::Ok, true);
    return kNotSubmitted;
  }
  // Saving comes before opening, so a name that config.ini did not take is never sent.
  if (std::string why; !registerName(name, &why)) endWithNameNotSaved(dialog, why);
  const std::string address = submissionAddress(*settings.settings, name, table);
  // The table passed this test at start-up; it is asked again before sending.
  if (table.computeChecksum() != table.checksum) {
    dialog.show(kChecksumText, kToolCaption, platform::BoxButtons::Ok, false);
    platform::exitProcess(-1);
  }
  platform::shell().openAddress(address);
  // Says that the address was handed to the shell, not that the server accepted the entry.
  return kSubmitted;
}
