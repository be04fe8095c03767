/*
 * Installs the platform backend first, because runGame calls platform services from its start.
 */
#include "game/shell/startup.h"
#include "platform/backend.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::install(platform::realBackend());
  return runGame(platform::programArguments(argc, argv));
}
