/*
 * Selects the headless backend before the checker runs with the command line.
 */
#include "game/records/replay_checker.h"
#include "platform/headless/backend.h"

int main(int argc, char** argv) {
  platform::useHeadless();
  return replayCheckerMain(argc, argv);
}
