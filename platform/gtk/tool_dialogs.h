// The tool's dialog and message boxes drawn with GTK 3. The toolkit starts on
// first use; without a display every box prints to standard error instead.
#pragma once
#include <memory>

#include "platform/tool_dialogs.h"

namespace platform {

class GtkToolDialogs : public ToolDialogs {
 public:
  GtkToolDialogs();
  ~GtkToolDialogs() override;
  BoxAnswer show(const std::string& text, const std::string& caption,
                 BoxButtons buttons, bool ownedByDialog) override;
  bool openDialog(DialogForm form, const std::string& note) override;
  void setNameText(const std::string& text) override;
  std::string nameText() override;
  DialogEvent waitEvent() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The one set of GTK dialogs of the program.
ToolDialogs& gtkToolDialogs();

}  // namespace platform
