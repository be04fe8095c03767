#include "game/scenes/ranking_screen.h"
void drawRankingTable(int) {}  // stub
