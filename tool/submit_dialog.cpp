/*
 * Runs the dialog from opening to the end of the process. runSubmitDialog fills the name box and
 * feeds each awaited event to submitDialogProc, which picks the action by event and form. Send
 * saves the name and exits in the register-only form; in the other it submits and then asks
 * whether to quit.
 */
#include "tool/submit_dialog.h"

#include "platform/platform.h"
#include "platform/shell.h"
#include "tool/name_check.h"
#include "tool/name_registration.h"
#include "tool/ranking_settings.h"
#include "tool/submission.h"
#include "tool/tool_texts.h"

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::DialogEvent;
using platform::DialogForm;

namespace {

// Opens the bare page without a query, so it needs neither a name nor a table.
void showRankingPage(platform::ToolDialogs& dialog) {
  const ToolRankingSettings settings = loadRankingSettings();
  if (!settings.settings) {
    dialog.show(settings.problem, kToolCaption, BoxButtons::Ok, true);
    return;
  }
  platform::shell().openAddress(rankingPageAddress(*settings.settings));
}

// "登録": the name goes into config.ini and nothing is sent. The game needs
// only a registered name to start, so a name the ranking would refuse is
// registered too, with a box that says why it cannot be sent as it is.
void registerOnly(platform::ToolDialogs& dialog) {
  const std::string name = dialog.nameText();
  if (name.empty()) {
    dialog.show(kEmptyNameText, kEmptyNameCaption, BoxButtons::Ok, true);
    return;
  }
  if (std::string why; !registerName(name, &why)) endWithNameNotSaved(dialog, why);
  // Tested after the save, so the box only informs: the name is already in config.ini and the exit
  // code is still 0.
  if (const NameFault fault = nameFault(name); fault != NameFault::None)
    dialog.show(nameRefusalText(kNameRegisteredButRefusedText, fault), kToolCaption, BoxButtons::Ok,
                true);
  platform::exitProcess(0);
}

}  // namespace

bool submitDialogProc(platform::ToolDialogs& dialog, const RankingTable& table,
                      DialogForm form, DialogEvent event) {
  switch (event) {
    case DialogEvent::Close:
      platform::exitProcess(0);
    case DialogEvent::ShowRanking:
      if (form != DialogForm::Submit) return false;
      showRankingPage(dialog);
      return true;
    case DialogEvent::Send:
      if (form == DialogForm::RegisterOnly) {
        registerOnly(dialog);
        return true;
      }
      // Counts as handled although nothing was sent: a box has given the reason, and the dialog
      // stays open for another try.
      if (submitRanking(dialog, table) != kSubmitted) return true;
      if (dialog.show(kQuitQuestionText, "", BoxButtons::YesNo, false) == BoxAnswer::Yes)
        platform::exitProcess(0);
      return true;
  }
  return false;
}

void runSubmitDialog(platform::ToolDialogs& dialog, const RankingTable& table, DialogForm form,
                     const std::string& note) {
  if (!dialog.openDialog(form, note)) {
    dialog.show(kNoDialogText, kToolCaption, BoxButtons::Ok, false);
    platform::exitProcess(-1);
  }
  dialog.setNameText(form == DialogForm::RegisterOnly ? nameForRegistration() : nameForDialog());
  // The loop has no exit of its own; it ends through exitProcess inside a handler. The result is
  // ignored, so an unhandled event is simply dropped.
  for (;;) submitDialogProc(dialog, table, form, dialog.waitEvent());
}
