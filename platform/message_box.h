// Modal message boxes: OK, or Yes and No with Return answering the default.
#pragma once
#include <string>
#include <vector>

namespace platform {

enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // owner is the game window handle or nullptr. Without a display the text
  // goes to standard error and the default answer (Ok, Yes) is returned.
  virtual BoxAnswer show(const std::string& text, const std::string& caption,
                         BoxButtons buttons, void* owner) = 0;
};

MessageBoxService& messageBox();

}  // namespace platform
