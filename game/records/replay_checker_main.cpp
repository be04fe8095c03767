#include "game/records/replay_checker.h"

int main(int argc, char** argv) { return replayCheckerMain(argc, argv); }
