// The recording message box of the tests and the replay checker.
#pragma once
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace platform {

class HeadlessMessageBox : public MessageBoxService {
 public:
  struct Shown {
    std::string text, caption;
    BoxButtons buttons;
    bool hadOwner;
  };
  BoxAnswer show(const std::string& text, const std::string& caption,
                 BoxButtons buttons, void* owner) override;
  std::vector<Shown> shown;
  std::vector<BoxAnswer> answers;  // consumed front first; default when empty
};

HeadlessMessageBox& headlessMessageBox();

}  // namespace platform
