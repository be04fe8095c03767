#include "game/shell/startup.h"
int quitRequested = 0;
int runGame() { return 0; }  // stub
void handleWindowEvent(int) {}
