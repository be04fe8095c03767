// The second half of an active frame: the hit pass, the freeze, the fever
// bomb, the placement of new targets and the fever clock.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/gameplay/arith.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/gameplay/play_sound.h"
#include "game/shell/game.h"

namespace {
constexpr int kReach = 32;
constexpr int kGiantReach = 128;
constexpr int kGaugeLimit = 640;
constexpr int kFeverLength = 640;
constexpr int kBonusFrames = 240;
constexpr int kFreezeHeat = 255;
constexpr int kBombHeat = 192;

void restoreWalls(int32_t (&walls)[4]) { std::fill(std::begin(walls), std::end(walls), 1); }

bool inReach(PlayField& f, Target& t) {
  return inHitReach(f.ballX, f.ballY, t.getX(), t.getY(), f.giantTimer != 0 ? kGiantReach : kReach);
}

// One destroyed target; returns true when it was a hot item (arms the freeze).
bool hit(PlayField& f, Target& t) {
  f.fieldState = HitPause;
  const bool item = t.kind == KIND_ITEM;
  bool freeze = false;
  if (item) {
    restoreWalls(f.walls);
    if (t.heat >= kFreezeHeat) {
      playSound("data/freeze09.wav");
      freeze = true;
    } else {
      playSound("data/shoot14.wav");
    }
  }
  t.cooldown = 64;
  ++f.chain;
  const bool fever = f.mode == MODE_FEVER;
  if (fever) {
    ++f.feverChain;
    f.bestFeverChain = std::max(f.bestFeverChain, f.feverChain);
    f.popTimer = 10;
  }
  const double s = div32(sqrt32(add32(mul32(f.ballVelX, f.ballVelX), mul32(f.ballVelY, f.ballVelY))), 5.0);
  const int heatFactor = t.heat / 10 + 1;
  // Wide, so a long chain cannot overflow; addScore caps the payout.
  int64_t points = 0;
  if (!item) {
    points = truncInt64(mul32(mul32(mul32(s, s), f.chain), heatFactor));
    if (!fever) {
      if (f.bonusTimer == 0) f.gauge += 7;
    } else {
      f.gauge += 3;
      f.feverTimer += 3;
    }
    if (t.heat > kFreezeHeat) {
      if (!fever) {
        if (f.bonusTimer == 0) f.gauge += 30;
      } else {
        f.gauge += 60;
        f.feverTimer += 60;
      }
      game.shake = 7;
    }
  } else {
    points = truncInt64(mul32(mul32(s, s), f.chain));
    if (!fever) {
      f.gauge += 10;
    } else {
      f.gauge += 1;
      f.feverTimer += 1;
    }
  }
  f.addScore(payoutWord(points));
  // mode changes only at the end of the frame, so a later hit may repeat this.
  if (f.gauge > kGaugeLimit && f.mode != MODE_FEVER) {
    f.gauge = kGaugeLimit;
    f.feverTimer = kFeverLength;
    restoreWalls(f.walls);
    playSound("data/warp00.wav");
  }
  t.explode(clampInt(points), f.chain);
  game.playTime = std::max(0, game.playTime - heatFactor);
  if (item) {
    playSound("data/pyoro57_a.wav");
  } else {
    playSound(t.heat < kFreezeHeat ? "data/crash08.wav" : "data/gun17.wav");
  }
  return freeze;
}

void freezeField() {
  for (GameObject* o : objectRegistry) {
    if (!o->isTarget()) continue;
    Target& t = *static_cast<Target*>(o);
    if (t.heat < kFreezeHeat && t.appearTimer == 0 && t.kind < KIND_ITEM) t.heat = kFreezeHeat;
  }
}

// Destroys every hot target, present, appearing or exploding; returns the count.
int feverBomb(PlayField& f) {
  int bombed = 0;
  for (GameObject* o : objectRegistry) {
    if (!o->isTarget()) continue;
    Target& t = *static_cast<Target*>(o);
    if (t.kind >= KIND_ITEM || t.heat <= kBombHeat) continue;
    t.cooldown = 64;
    ++bombed;
    ++f.chain;
    const int64_t points = static_cast<int64_t>(f.chain) * 1000;
    f.addScore(payoutWord(points));
    t.explode(clampInt(points), f.chain);
  }
  if (bombed >= 2) {
    game.shake = 20;
    playSound("data/bom19_b.wav");
  }
  if (bombed > 7) {
    game.shake = 50;
    playSound("data/bom15.wav");
  }
  return bombed;
}

void feverClock(PlayField& f) {
  if (f.feverTimer > 0) {
    f.feverTimer -= 2;
    f.gauge -= 2;
    f.mode = MODE_FEVER;
    if (f.feverTimer < 100) f.feverEnding = 1;
    if (f.feverTimer <= 0) f.bonusTimer = kBonusFrames;
  } else {
    f.mode = MODE_NORMAL;
    f.feverEnding = 0;
  }
}
}  // namespace

bool inHitReach(double ballX, double ballY, int32_t targetX, int32_t targetY, int reach) {
  const double dx = sub32(targetX + 8, ballX);
  const double dy = sub32(targetY + 8, ballY);
  // Most targets are far along one axis: |dx| >= reach already gives a
  // distance of at least reach, since the square, the sum and the root are
  // each rounded to nearest, so never below the exact square of reach (a
  // float), its sum with a square, or its root. NaN goes on to the full test.
  if (std::fabs(dx) >= reach || std::fabs(dy) >= reach) return false;
  const int d = truncInt(sqrt32(add32(mul32(dx, dx), mul32(dy, dy))));
  return d < reach;
}

void PlayField::stepHits() {
  int counted = 0;
  int destroyed = 0;
  bool freeze = false;
  for (GameObject* o : objectRegistry) {
    if (!o->isTarget()) continue;
    ++counted;
    Target& t = *static_cast<Target*>(o);
    // The reach test reads nothing it could change: cheapest test first.
    if (t.isDying() || t.appearTimer >= 64 || !inReach(*this, t)) continue;
    ++destroyed;
    if (hit(*this, t)) freeze = true;
  }
  if (freeze) freezeField();
  // The frame in which fever started.
  if (feverTimer == kFeverLength && mode != MODE_FEVER) destroyed += feverBomb(*this);
  placeNewTargets(counted, destroyed);
  feverClock(*this);
}
