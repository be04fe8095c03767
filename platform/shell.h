// Starting programs and opening addresses, never through a shell.
#pragma once
#include <string>
#include <vector>

#include "platform/paths.h"

namespace platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Starts the program at path (no arguments), not waiting for it.
  virtual bool startProgram(const std::string& path) = 0;
  // Starts the program called baseName in folder (a companion of this
  // one), its file named as the system names programs.
  bool startCompanion(const std::string& folder, const std::string& baseName) {
    return startProgram(programPath(folder, baseName));
  }
  // Opens the address in the user's browser: xdg-open with it as one argument.
  virtual bool openAddress(const std::string& address) = 0;
};

Shell& shell();

}  // namespace platform
