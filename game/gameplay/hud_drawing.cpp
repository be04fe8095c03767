#include "game/shell/game.h"
void Game::drawHud() {}  // stub
