#include "game/gameplay/play_field.h"
#include "game/shell/game.h"
void Game::drawPlay() {}  // stub
void Game::drawField() {}
void PlayField::draw() {}
void PlayField::drawWall(int, int, int, int) {}
