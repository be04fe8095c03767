#include "game/gameplay/play_field.h"
void PlayField::stepActive() {}  // stub
