// The tool's dialog and message boxes as the tool's code sees them: a modal
// dialog with a name box and its buttons, and modal boxes with OK or Yes/No.
// No toolkit types here; each backend has its own form.
#pragma once
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace platform {

// Submit: "送信" and "ランキング表示". RegisterOnly: "登録" alone.
enum class DialogForm { Submit, RegisterOnly };

// Send stands for "送信" and, in the register-only form, "登録".
enum class DialogEvent { Send, ShowRanking, Close };

class ToolDialogs {
 public:
  virtual ~ToolDialogs() = default;
  // A modal box. ownedByDialog puts it above the open dialog. Without a
  // display the text goes to standard error and the default (Ok, Yes) is
  // answered.
  virtual BoxAnswer show(const std::string& text, const std::string& caption,
                         BoxButtons buttons, bool ownedByDialog) = 0;
  // Builds the dialog in the given form; false when it cannot be shown.
  virtual bool openDialog(DialogForm form) = 0;
  virtual void setNameText(const std::string& text) = 0;
  virtual std::string nameText() = 0;
  // Shows the dialog and waits for its next button press or its close box.
  virtual DialogEvent waitEvent() = 0;
};

ToolDialogs& toolDialogs();

}  // namespace platform
