#include "game/shell/game.h"
void Game::startNewPlay() {}  // stub
void Game::updatePlay() {}
