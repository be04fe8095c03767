#include "game/shell/game.h"
Game::Game() {}
Game::~Game() {}
int Game::frame() { return 1; }  // stub
void Game::setFade(int, int, int, int, int, int) {}
