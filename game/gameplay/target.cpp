#include <new>
#include "game/gameplay/game_object.h"
// stub
void* Target::operator new(size_t size) { return ::operator new(size); }
void Target::operator delete(void* p) { ::operator delete(p); }
bool Target::poolHasRoom() { return true; }
void Target::init(int, int, int) {}
void Target::update() {}
int Target::getX() { return static_cast<int>(x); }
int Target::getY() { return static_cast<int>(y); }
void Target::setVelX(double v) { velX = v; }
double Target::getVelX() { return velX; }
void Target::setVelY(double v) { velY = v; }
double Target::getVelY() { return velY; }
void Target::setVelocity(double vx, double vy) { velX = vx; velY = vy; }
void Target::explode(int p, int c) { dyingFrame = 1; popupPoints = p; popupChain = c; }
bool Target::isDying() { return dyingFrame != 0; }
