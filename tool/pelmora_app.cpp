#include "tool/pelmora_app.h"

#include "game/records/ranking_table.h"
#include "platform/platform.h"
#include "tool/name_registration.h"
#include "tool/startup_checks.h"
#include "tool/submit_dialog.h"
#include "tool/tool_texts.h"

void runPelmora(platform::ToolDialogs& dialog) {
  // Read once here and never written back.
  RankingTable table;
  const RankingCheck check = checkRankingFile(table);
  // Nothing played yet (the first start among them): the register form
  // straight away, saying when sending becomes possible.
  if (check == RankingCheck::NoRanking)
    runSubmitDialog(dialog, table, platform::DialogForm::RegisterOnly, kFirstPlayNote);
  if (check != RankingCheck::Passed) {
    dialog.show(rankingCheckMessage(check), kToolCaption, platform::BoxButtons::Ok, false);
    // The game starts only with a registered name and sends a fresh install
    // here; without this form no name could ever be registered.
    if (!nameRegistered()) runSubmitDialog(dialog, table, platform::DialogForm::RegisterOnly);
    platform::exitProcess(-1);
  }
  runSubmitDialog(dialog, table, platform::DialogForm::Submit);
}
