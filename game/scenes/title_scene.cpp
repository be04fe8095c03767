#include "game/shell/game.h"
void Game::updateTitle() {}  // stub
void Game::drawTitle() {}
