// The targets: their pool, placement, movement, heating and explosion, the
// bounces between them, and the placement of new targets during a play.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "game/gameplay/angle_table.h"
#include "game/gameplay/arith.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_sound.h"
#include "game/scenes/result_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"

namespace {

// Zero-initialised static storage: usable before any constructor runs.
alignas(Target) unsigned char poolStorage[Target::kPoolSize][sizeof(Target)];
bool slotUsed[Target::kPoolSize];
size_t slotsInUse = 0;

// A target sent away is removed at the end of the Playing frame.
constexpr double kSentAwayX = -10000.0;
constexpr int kExplosionFrames = 95;
// Rejected points after which a new target is given up (crowded field).
constexpr int kMaxRejectedPoints = 1000;

struct KindRange {
  int base;
  int count;
};

KindRange kindRangeForLevel(int level) {
  if (level <= 1) return {1, 1};
  switch (level) {
    case 2: return {1, 2};
    case 3: return {1, 3};
    case 4: return {2, 3};
    case 5: return {2, 4};
    case 6: return {2, 5};
    case 7: return {3, 4};
    case 8: return {4, 3};
    case 9:
    case 10: return {5, 2};
    case 11: return {6, 2};
    default: break;
  }
  if (level <= 15) return {7, 2};
  return {7, 1};
}

int distanceTo(int x, int y, GameObject* o) {
  const int64_t dx = static_cast<int64_t>(x) - o->getX();
  const int64_t dy = static_cast<int64_t>(y) - o->getY();
  return truncInt(sqrt32(static_cast<double>(dx * dx + dy * dy)));
}

// True when no object other than self lies closer than 37 to (x, y).
bool hasRoom(int x, int y, GameObject* self) {
  for (GameObject* o : objectRegistry) {
    if (o != self && distanceTo(x, y, o) < 37) return false;
  }
  return true;
}

void placeOneTarget() {
  Target* t = createTarget();
  if (!t) return;
  const KindRange range = kindRangeForLevel(game.level);
  frameTimer->nextRandom();
  frameTimer->nextRandom();
  int x = 0, y = 0;
  int rejected = 0;
  for (;;) {
    x = frameTimer->nextRandom() % 628;
    y = frameTimer->nextRandom() % 400;
    if (hasRoom(x, y, t)) break;
    if (++rejected >= kMaxRejectedPoints) {
      // No room found on a crowded field: this target is not placed.
      objectRegistry.erase(t);
      delete t;
      return;
    }
  }
  const int kind = range.base + frameTimer->nextRandom() % range.count;
  t->init(x, y, kind);
}

}  // namespace

void* Target::operator new(size_t size) {
  if (size > sizeof(Target)) throw std::bad_alloc();
  for (size_t i = 0; i < kPoolSize; ++i) {
    if (!slotUsed[i]) {
      slotUsed[i] = true;
      ++slotsInUse;
      return poolStorage[i];
    }
  }
  throw std::bad_alloc();
}

void Target::operator delete(void* p) {
  if (!p) return;
  const auto offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(poolStorage);
  const size_t i = offset / sizeof(Target);
  if (i < kPoolSize && slotUsed[i]) {
    slotUsed[i] = false;
    --slotsInUse;
  }
}

bool Target::poolHasRoom() { return slotsInUse < kPoolSize; }

Target* createTarget() {
  if (!Target::poolHasRoom()) return nullptr;
  return new Target;
}

void Target::init(int ix, int iy, int k) {
  const int angle = frameTimer->nextRandom() % 360;
  kind = k;
  dyingFrame = 0;
  cooldown = 0;
  appearTimer = 64 + frameTimer->nextRandom() % 128;
  heat = k * 27;
  int speedFactor = k / 4 + 1;
  if (k == KIND_ITEM) {
    speedFactor = 1;
    heat = std::min(9 * game.level + 60, 150);
  }
  x = ix;
  y = iy;
  // 3.1415, not pi: the drift directions depend on it (see the table).
  const AngleValues direction = driftDirection(angle);
  velX = mul32(direction.cos, speedFactor);
  velY = mul32(direction.sin, speedFactor);
}

void Target::update() {
  if (dyingFrame >= 1 && dyingFrame <= kExplosionFrames) {
    ++dyingFrame;
    if (dyingFrame == kExplosionFrames + 1) {
      x = kSentAwayX;
      dyingFrame = 0;
    }
    return;
  }
  if (appearTimer > 0) --appearTimer;
  // The item's heat stops at 270, so it never ends the play.
  if (game.stateFrame % 5 == 0 && appearTimer == 0 && (kind < KIND_ITEM || heat < 270)) ++heat;
  x = add32(x, velX);
  y = add32(y, velY);
  if (heat > 319) {
    game.state = Result;
    resultScene.step = ResultOverheat;
  }
  if (x < -1000.0) return;
  if (x < 0.0) {
    velX = -velX;
    x = 0.0;
  }
  if (y < 0.0) {
    velY = -velY;
    y = 0.0;
  }
  if (x > 608.0) {
    velX = -velX;
    x = 608.0;
  }
  if (y > 448.0) {
    velY = -velY;
    y = 448.0;
  }
  if (cooldown > 0) --cooldown;
}

void Target::setVelX(double v) { velX = v; }
double Target::getVelX() { return velX; }
void Target::setVelY(double v) { velY = v; }
double Target::getVelY() { return velY; }
void Target::setVelocity(double vx, double vy) {
  velX = vx;
  velY = vy;
}
void Target::explode(int points, int chainNumber) {
  dyingFrame = 1;
  popupPoints = points;
  popupChain = chainNumber;
}

bool bounceDistance(int64_t dx, int64_t dy) {
  const int64_t squared = dx * dx + dy * dy;
  return squared >= 1 && squared <= 1023;
}

void bounceTargets() {
  // The pair test reads positions, dying and appearing once per frame, in
  // registry order: bounces change only velocities and cooldowns. Only the
  // first of a pair needs a zero cooldown, and its bounce sets it, so each
  // target bounces at most once as the first of a pair: with the first later
  // target that is shown, not dying and in reach.
  struct First {
    Target* target;
    int32_t x, y;
    size_t later;  // where the seconds after it in registry order start
  };
  static std::vector<First> firsts;
  static std::vector<Target*> seconds;
  static std::vector<int32_t> secondX, secondY;
  // Room for every object, then filled by index.
  const size_t most = objectRegistry.size();
  if (firsts.size() < most) {
    firsts.resize(most);
    seconds.resize(most);
    secondX.resize(most);
    secondY.resize(most);
  }
  size_t nFirsts = 0, n = 0;
  for (GameObject* o : objectRegistry) {
    if (!o->isTarget()) continue;
    Target* t = static_cast<Target*>(o);
    if (t->appearTimer >= 64) continue;  // still appearing: in no pair
    const int32_t x = t->getX(), y = t->getY();
    const bool second = !t->isDying();
    if (t->cooldown == 0) firsts[nFirsts++] = {t, x, y, n + (second ? 1 : 0)};
    if (!second) continue;
    seconds[n] = t;
    secondX[n] = x;
    secondY[n] = y;
    ++n;
  }
  for (size_t i = 0; i < nFirsts; ++i) {
    const First& f = firsts[i];
    size_t b = f.later;
    // Most pairs are further apart along x than any bounce reaches.
    for (; b < n; ++b) {
      const int64_t dx = int64_t(f.x) - secondX[b];
      if (uint64_t(dx + 31) <= 62 && bounceDistance(dx, int64_t(f.y) - secondY[b])) break;
    }
    if (b == n) continue;
    Target* ta = f.target;
    Target* tb = seconds[b];
    const double avx = ta->getVelX(), avy = ta->getVelY();
    ta->setVelocity(tb->getVelX(), tb->getVelY());
    tb->setVelocity(avx, avy);
    ta->cooldown = 45;
    playSound("data/buble02.wav");
  }
}

void placeNewTargets(int counted, int destroyed) {
  // One target more than was destroyed while the field is thin.
  if (counted < 2 * game.level - destroyed) ++destroyed;
  for (int l = 0; l < destroyed; ++l) {
    if (counted + l - destroyed < 2 * game.level + 32) placeOneTarget();
  }
}
