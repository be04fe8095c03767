/*
 * Notes the programs and addresses it is asked to open, starts nothing, and reports success for
 * them all.
 */
#include "platform/headless/shell.h"

namespace platform {

bool HeadlessShell::startProgram(const std::string& p) {
  startedPrograms.push_back(p);
  return true;
}
bool HeadlessShell::openAddress(const std::string& a) {
  openedAddresses.push_back(a);
  return true;
}

HeadlessShell& headlessShell() {
  static HeadlessShell s;
  return s;
}

}  // namespace platform
