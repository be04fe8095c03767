#include "game/shell/startup.h"
int main() { return runGame(); }
