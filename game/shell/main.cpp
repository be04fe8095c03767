/*
 * Installs the platform services first, because runGame reaches them through accessors.
 */
#include "game/shell/startup.h"
#include "platform/backend.h"

int main() {
  platform::install(platform::realBackend());
  return runGame();
}
