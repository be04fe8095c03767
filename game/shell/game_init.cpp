#include "game/shell/game.h"
void Game::init() {}  // stub
