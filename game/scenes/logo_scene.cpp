#include "game/shell/game.h"
void Game::updateLogo() {}  // stub
void Game::drawLogo() {}
