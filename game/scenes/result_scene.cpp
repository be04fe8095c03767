#include "game/shell/game.h"
void Game::updateResult() {}  // stub
void Game::drawResult() {}
