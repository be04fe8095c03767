#include "game/gameplay/game_object.h"
void Target::drawBody() {}  // stub
void Target::drawOverlay(int) {}
