// The objects on the field: the abstract GameObject and the Target.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/gameplay/arith.h"

constexpr int KIND_ITEM = 10;

class GameObject {
 public:
  // Construction inserts the object into the ObjectRegistry.
  GameObject();
  virtual ~GameObject();
  virtual void drawBody() = 0;
  virtual void drawOverlay(int textMode) = 0;
  virtual void init(int x, int y, int kind) = 0;
  virtual void update() = 0;
  virtual int getX() = 0;
  virtual int getY() = 0;
  virtual void setVelX(double v) = 0;
  virtual double getVelX() = 0;
  virtual void setVelY(double v) = 0;
  virtual double getVelY() = 0;
  virtual void setVelocity(double vx, double vy) = 0;
  virtual void explode(int points, int chain) = 0;
  virtual bool isDying() = 0;
  // Read on every walk of the registry, so a plain field, not a virtual call.
  bool isTarget() const { return isTarget_; }

 protected:
  bool isTarget_ = false;
};

class Target final : public GameObject {
 public:
  // Targets live in a fixed pool and take its lowest free slot, so their
  // addresses (the registry order) are the same in every run.
  static constexpr size_t kPoolSize = 4096;
  static void* operator new(size_t size);
  static void operator delete(void* p);
  // False when the pool has no free slot; creators check before constructing.
  static bool poolHasRoom();

  Target() { isTarget_ = true; }
  void drawBody() override;
  void drawOverlay(int textMode) override;
  void init(int x, int y, int kind) override;
  void update() override;
  int getX() override { return truncInt(x); }
  int getY() override { return truncInt(y); }
  void setVelX(double v) override;
  double getVelX() override;
  void setVelY(double v) override;
  double getVelY() override;
  void setVelocity(double vx, double vy) override;
  void explode(int points, int chain) override;
  bool isDying() override { return dyingFrame != 0; }

  // The random draw of a drawn frame that a hot target makes for the
  // flicker of its glow, painted or not; -1 when it makes none (hidden,
  // exploding, or not hot enough).
  int heatFlicker();
  // The random draws of an exploding target's popup lines (a random look
  // for a top chain or top points), without painting them.
  void popupDraws();

  int32_t cooldown = 0;
  int32_t kind = 0;
  int32_t appearTimer = 0;
  int32_t heat = 0;
  double x = 0.0, y = 0.0;
  double velX = 0.0, velY = 0.0;
  int32_t popupPoints = 0, popupChain = 0;
  int32_t dyingFrame = 0;
};

// A new target in the lowest free pool slot, registered; nullptr when the
// pool is full (the creation is then skipped).
Target* createTarget();

// The bounces between targets of one Playing frame, in registry order.
void bounceTargets();

// The bounce's distance test for two whole-pixel positions dx, dy apart:
// true when 0 < truncInt(sqrt32(dx² + dy²)) < 32, which it equals for every
// pair a bounce sees: positions on the field, or sent away (x = -10000).
bool bounceDistance(int64_t dx, int64_t dy);

// New targets after the hit test: counted = targets seen by the hit pass,
// destroyed = targets destroyed in this frame.
void placeNewTargets(int counted, int destroyed);
