// The tool's dialog and message boxes as Windows draws them.
#pragma once
#include <memory>

#include "platform/tool_dialogs.h"

namespace platform::win32 {

// The dialog is modeless: waitEvent runs the message loop itself until the dialog procedure leaves
// an event in the shared State.
class WindowsToolDialogs : public ToolDialogs {
 public:
  WindowsToolDialogs();
  ~WindowsToolDialogs() override;
  BoxAnswer show(const std::string& text, const std::string& caption, BoxButtons buttons,
                 bool ownedByDialog) override;
  bool openDialog(DialogForm form, const std::string& note) override;
  void setNameText(const std::string& text) override;
  std::string nameText() override;
  DialogEvent waitEvent() override;

  struct State;

 private:
  // The open dialog keeps a raw pointer to this State, so it must outlive the window.
  std::unique_ptr<State> state_;
};

}  // namespace platform::win32
