/*
 * Records each box and answers at once, from a scripted queue or by default.
 */
#include "platform/headless/message_box.h"

namespace platform {

BoxAnswer HeadlessMessageBox::show(const std::string& t, const std::string& c, BoxButtons b, void* o) {
  shown.push_back({t, c, b, o != nullptr});
  // Oldest answer first, whichever buttons the box was given.
  if (!answers.empty()) {
    BoxAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  return b == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
}

HeadlessMessageBox& headlessMessageBox() {
  static HeadlessMessageBox m;
  return m;
}

}  // namespace platform
