// The recording shell of the tests: programs and addresses it was asked to open.
#pragma once
#include <string>
#include <vector>

#include "platform/shell.h"

namespace platform {

class HeadlessShell : public Shell {
 public:
  bool startProgram(const std::string& path) override;
  bool openAddress(const std::string& address) override;
  std::vector<std::string> startedPrograms;
  std::vector<std::string> openedAddresses;
};

HeadlessShell& headlessShell();

}  // namespace platform
