// The tool's recording dialogs, with scripted presses and answers.
#pragma once
#include <string>
#include <vector>

#include "platform/tool_dialogs.h"

namespace platform {

// Records what the tool shows and plays back scripted presses and answers.
class HeadlessToolDialogs : public ToolDialogs {
 public:
  struct Box {
    std::string text, caption;
    BoxButtons buttons;
    bool ownedByDialog;
  };
  BoxAnswer show(const std::string& text, const std::string& caption,
                 BoxButtons buttons, bool ownedByDialog) override;
  bool openDialog(DialogForm form) override;
  void setNameText(const std::string& text) override;
  std::string nameText() override;
  DialogEvent waitEvent() override;

  std::vector<Box> boxes;
  std::vector<DialogForm> openedForms;
  std::string name;                 // the name box
  std::vector<DialogEvent> events;  // consumed front first; Close when empty
  std::vector<BoxAnswer> answers;   // consumed front first; default when empty
};

// The installed backend's dialogs.

HeadlessToolDialogs& headlessToolDialogs();

}  // namespace platform
