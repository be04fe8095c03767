#include "game/shell/game.h"
void Game::fillScreen(uint32_t) {}  // stub
