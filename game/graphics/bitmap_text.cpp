#include "game/shell/game.h"
void Game::drawText(int, int, const char*, uint32_t) {}  // stub
void Game::drawSmallText(int, int, const char*, uint32_t) {}
