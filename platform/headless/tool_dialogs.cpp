/*
 * Runs the tool's dialogs from a script: boxes and opened forms are recorded, while answers and
 * events are taken from the front of their queues. The name text is one shared string, so a test
 * can change it between calls as if it had been typed.
 */
#include "platform/headless/tool_dialogs.h"

namespace platform {

BoxAnswer HeadlessToolDialogs::show(const std::string& text, const std::string& caption,
                                    BoxButtons buttons, bool ownedByDialog) {
  boxes.push_back({text, caption, buttons, ownedByDialog});
  if (!answers.empty()) {
    BoxAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  // With one scripted answer, the first box gets it and a second, YesNo box gets Yes.
  return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
}

bool HeadlessToolDialogs::openDialog(DialogForm form) {
  openedForms.push_back(form);
  return true;
}

void HeadlessToolDialogs::setNameText(const std::string& text) { name = text; }

std::string HeadlessToolDialogs::nameText() { return name; }

DialogEvent HeadlessToolDialogs::waitEvent() {
  // Running out of script closes the dialog, so a test can never hang here.
  if (events.empty()) return DialogEvent::Close;
  DialogEvent event = events.front();
  events.erase(events.begin());
  return event;
}

HeadlessToolDialogs& headlessToolDialogs() {
  static HeadlessToolDialogs dialogs;
  return dialogs;
}

}  // namespace platform
