// Targets: pool order, placement values, heating, edges, explosion, pair
// bounces and the placement of new targets.
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "game/gameplay/arith.h"
#include "play_fixture.h"

namespace {

using TargetTest = PlayTest;

// Checks targets from creation to removal: their pool and registry, the values init gives them,
// update, pair bounces and the placing of new ones. Targets live in the global objectRegistry,
// which walks in address order, and the pool hands out its lowest free slot first; on a cleared
// registry the order of creation is therefore the order in which bounces are tried. Random values
// come from the global frameTimer, so several tests compare the number and order of draws as well
// as the results. Tests with several cases clear the registry where leftover targets would matter.
TEST_F(TargetTest, PoolHandsOutTheLowestFreeSlotSoRegistryOrderIsCreationOrder) {
  Target* a = createTarget();
  Target* b = createTarget();
  Target* c = createTarget();
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // The registry holds plain pointers, so the target leaves it before it is deleted.
  objectRegistry.erase(b);
  delete b;
  Target* again = createTarget();
  EXPECT_EQ(again, b);  // the freed middle slot comes back first
  // A reused slot keeps its place: the new target walks before c although it was created after it.
  std::vector<GameObject*> order(objectRegistry.begin(), objectRegistry.end());
  EXPECT_EQ(order, (std::vector<GameObject*>{a, again, c}));
}

TEST_F(TargetTest, AFullPoolSkipsCreation) {
  while (Target::poolHasRoom()) ASSERT_NE(createTarget(), nullptr);
  EXPECT_EQ(objectRegistry.size(), Target::kPoolSize);
  EXPECT_EQ(createTarget(), nullptr);
  // With room, these arguments place two targets at level 1. A full pool must stop that before the
  // first draw, or the random sequence would shift for everything after it.
  const uint64_t draws = frameTimer->randomCalls;
  placeNewTargets(6, 2);
  EXPECT_EQ(objectRegistry.size(), Target::kPoolSize);
  EXPECT_EQ(frameTimer->randomCalls, draws);
}

// The heats of the numbered kinds are kind x 27, and the speed rises by 1 every four kinds: kind 7
// gives 189 and 1 + 7 / 4 = 2. Item heats fit 60 + 9 x level up to 150, reached at level 10; level
// 30 gets no more.
TEST_F(TargetTest, InitSetsHeatSpeedAndAppearanceFromTheKind) {
  struct Case {
    int kind, level, heat;
    double speed;
  } cases[] = {
      {0, 1, 0, 1.0},     {3, 1, 81, 1.0},     {4, 1, 108, 2.0},          {7, 1, 189, 2.0},
      {8, 1, 216, 3.0},   {KIND_ITEM, 1, 69, 1.0}, {KIND_ITEM, 10, 150, 1.0}, {KIND_ITEM, 30, 150, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
    game.level = c.level;
    Target* t = createTarget();
    const uint64_t draws = frameTimer->randomCalls;
    t->init(100, 50, c.kind);
    EXPECT_EQ(frameTimer->randomCalls, draws + 2);
    EXPECT_EQ(t->heat, c.heat);
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_GE(t->appearTimer, 64);
    EXPECT_LE(t->appearTimer, 191);
    EXPECT_EQ(t->x, 100.0);
    EXPECT_EQ(t->y, 50.0);
    // The velocity components are rounded to float, so the length is only nearly the whole speed.
    EXPECT_NEAR(std::hypot(t->velX, t->velY), c.speed, 1e-3);
    EXPECT_FALSE(t->isDying());
  }
}

TEST_F(TargetTest, InitDrawsTheAngleThenTheAppearTime) {
  frameTimer->setSeed(151);  // draws 21678, 31354
  Target* t = createTarget();
  t->init(0, 0, 0);
  // 21678 % 360 is 78 degrees. The conversion uses 3.1415 and rounds to float after each step; the
  // exact comparisons below hold only if the same constant and roundings are repeated here.
  const double radians = static_cast<double>(static_cast<float>(
      static_cast<double>(static_cast<float>(21678 % 360 * 3.1415)) / 180.0));
  // 31354 % 128 is 122, so the timer starts at 186. Swapping the two draws would change both the
  // angle and the time.
  EXPECT_EQ(t->appearTimer, 64 + 31354 % 128);
  EXPECT_EQ(t->velX, static_cast<double>(static_cast<float>(std::cos(radians))));
  EXPECT_EQ(t->velY, static_cast<double>(static_cast<float>(std::sin(radians))));
}

// The frame counts fit one degree every 5 frames up to 320: kind 4 starts at 108 and needs (320 -
// 108) x 5 = 1060 frames. An item never overheats and stands at 270 after 2000 frames.
TEST_F(TargetTest, HeatingTimeToOverheatByKind) {
  struct Case {
    int kind;
    int framesToOverheat;  // 0: never
    int heatAfter2000;
  } cases[] = {{0, 1600, 320}, {4, 1060, 320}, {8, 520, 320}, {KIND_ITEM, 0, 270}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    clearObjectRegistry();
    // The case before may have ended in Result, which would stop this one at its first frame.
    game.state = Playing;
    resultScene.step = 0;
    Target* t = addTarget(300.0, 200.0, c.kind, c.kind == KIND_ITEM ? 69 : c.kind * 27);
    int endedAt = 0;
    for (int frame = 1; frame <= 2000 && endedAt == 0; ++frame) {
      // Heating goes by stateFrame and not by a counter in the target, so the test must advance it
      // before each update.
      game.stateFrame = frame;
      t->update();
      if (game.state == Result) endedAt = frame;
    }
    EXPECT_EQ(endedAt, c.framesToOverheat);
    if (c.framesToOverheat) {
      EXPECT_EQ(resultScene.step, ResultOverheat);
    } else {
      EXPECT_EQ(t->heat, c.heatAfter2000);
    }
  }
}

TEST_F(TargetTest, AppearingTargetsDoNotHeat) {
  Target* t = addTarget(300.0, 200.0, 0, 0);
  t->appearTimer = 10;
  for (int frame = 1; frame <= 10; ++frame) {
    game.stateFrame = frame;
    t->update();
  }
  EXPECT_EQ(t->appearTimer, 0);
  EXPECT_EQ(t->heat, 1);  // only the frame where it became present and stateFrame 10
}

// A target moves first and is then held to x 0..608 and y 0..448, each axis on its own. From 620
// with speed 1 it reaches 621, is set to 608 and turns to -1; the row at (-3, 460) corrects both
// axes in one update.
TEST_F(TargetTest, EdgesReflectAndClampInOrder) {
  struct Case {
    double x, y, vx, vy;
    double ex, ey, evx, evy;
  } cases[] = {
      {620.0, 100.0, 1.0, 0.0, 608.0, 100.0, -1.0, 0.0},
      {608.5, 100.0, 0.0, 0.0, 608.0, 100.0, -0.0, 0.0},
      {0.5, 100.0, -1.0, 0.0, 0.0, 100.0, 1.0, 0.0},
      {100.0, 0.5, 0.0, -1.0, 100.0, 0.0, 0.0, 1.0},
      {100.0, 448.0, 0.0, 2.0, 100.0, 448.0, 0.0, -2.0},
      {-3.0, 460.0, -1.0, 1.0, 0.0, 448.0, 1.0, -1.0},
      {300.0, 200.0, 1.5, -2.0, 301.5, 198.0, 1.5, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Target* t = addTarget(c.x, c.y);
    t->velX = c.vx;
    t->velY = c.vy;
    t->update();
    EXPECT_EQ(t->x, c.ex);
    EXPECT_EQ(t->y, c.ey);
    EXPECT_EQ(t->velX, c.evx);
    EXPECT_EQ(t->velY, c.evy);
  }
}

TEST_F(TargetTest, ExplosionLasts95FramesThenTheTargetIsRemoved) {
  Target* t = addTarget(300.0, 200.0);
  Target* other = addTarget(100.0, 100.0);
  // explode sets dyingFrame to 1, so the 94 updates below bring it to 95 and one more ends the
  // explosion.
  t->explode(4, 1);
  EXPECT_TRUE(t->isDying());
  EXPECT_EQ(t->popupPoints, 4);
  EXPECT_EQ(t->popupChain, 1);
  for (int i = 1; i < 95; ++i) t->update();
  EXPECT_EQ(t->dyingFrame, 95);
  EXPECT_EQ(t->x, 300.0);  // an exploding target does not move
  // At frame 95 the target is still in place, so this call must remove nothing.
  removeSentAwayObjects();
  EXPECT_EQ(objectRegistry.size(), 2u);
  t->update();
  EXPECT_EQ(t->dyingFrame, 0);
  // The end is marked by this position, since dyingFrame is back at 0; removeSentAwayObjects then
  // takes the target out, and t is not read again.
  EXPECT_EQ(t->x, -10000.0);
  removeSentAwayObjects();
  EXPECT_EQ(objectRegistry.size(), 1u);
  EXPECT_EQ(*objectRegistry.begin(), other);
}

// All three are in reach of each other: A and B are 20 apart, and C is 18 from both after
// truncation. Only the first of a pair gets the cooldown, so B, cooled by its own bounce with C,
// ends at 45 and C at 0.
TEST_F(TargetTest, PairBouncesRunInRegistryOrderWithTheFirstNeedingNoCooldown) {
  Target* a = addTarget(100.0, 100.0);
  Target* b = addTarget(120.0, 100.0);
  Target* c = addTarget(110.0, 115.0);
  a->setVelocity(1.0, 0.0);
  b->setVelocity(0.0, 1.0);
  c->setVelocity(-1.0, -1.0);
  bounceTargets();
  // A and B swap; A now cools down, so A-C is skipped; B and C swap.
  EXPECT_EQ(a->velX, 0.0);
  EXPECT_EQ(a->velY, 1.0);
  EXPECT_EQ(b->velX, -1.0);
  EXPECT_EQ(b->velY, -1.0);
  EXPECT_EQ(c->velX, 1.0);
  EXPECT_EQ(c->velY, 0.0);
  EXPECT_EQ(a->cooldown, 45);
  EXPECT_EQ(b->cooldown, 45);
  EXPECT_EQ(c->cooldown, 0);
}

// The two roles differ. A cooldown or a dying state matters on one side only: a cooling first
// target or a dying second one prevents the bounce, the reverse does not. An appearTimer of 64 or
// more on either side prevents it, 63 does not.
TEST_F(TargetTest, PairBounceConditions) {
  struct Case {
    const char* name;
    double bx, by;
    int aCooldown, bCooldown, aAppear, bAppear;
    bool bDying, aDying;
    bool bounces;
  } cases[] = {
      {"close", 131.0, 100.0, 0, 0, 0, 0, false, false, true},
      {"distance 32", 132.0, 100.0, 0, 0, 0, 0, false, false, false},
      {"same integer position", 100.4, 100.9, 0, 0, 0, 0, false, false, false},
      {"first cooling down", 110.0, 100.0, 5, 0, 0, 0, false, false, false},
      {"second cooling down", 110.0, 100.0, 0, 5, 0, 0, false, false, true},
      {"first appearing", 110.0, 100.0, 0, 0, 64, 0, false, false, false},
      {"second appearing", 110.0, 100.0, 0, 0, 0, 64, false, false, false},
      {"appear 63", 110.0, 100.0, 0, 0, 63, 63, false, false, true},
      {"second dying", 110.0, 100.0, 0, 0, 0, 0, true, false, false},
      {"first dying", 110.0, 100.0, 0, 0, 0, 0, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearObjectRegistry();
    // a must be created before b, so that it gets the lower slot and is the first of the pair.
    Target* a = addTarget(100.0, 100.0);
    Target* b = addTarget(c.bx, c.by);
    a->setVelocity(1.0, 0.0);
    b->setVelocity(0.0, 2.0);
    a->cooldown = c.aCooldown;
    b->cooldown = c.bCooldown;
    a->appearTimer = c.aAppear;
    b->appearTimer = c.bAppear;
    if (c.aDying) a->dyingFrame = 3;
    if (c.bDying) b->dyingFrame = 3;
    bounceTargets();
    // A bounce swaps whole velocities: a takes the 2.0 of b, and b the 1.0 of a.
    EXPECT_EQ(a->velY, c.bounces ? 2.0 : 0.0);
    EXPECT_EQ(b->velX, c.bounces ? 1.0 : 0.0);
  }
}

// The registry holds each object once, walks in address order whatever the
// order of insertion, and removal by iterator hands on the next object.
TEST(ObjectRegistry, KeepsAddressOrderAndRemovesInPlace) {
  alignas(16) static unsigned char storage[8][16];
  // These are bare addresses with no object behind them; the registry may order and compare them,
  // but nothing here may read through or delete them.
  auto at = [](int i) { return reinterpret_cast<GameObject*>(storage[i]); };
  ObjectRegistry r;
  for (int i : {5, 1, 7, 0, 3, 6, 2, 4}) EXPECT_TRUE(r.insert(at(i)));
  EXPECT_FALSE(r.insert(at(3)));
  ASSERT_EQ(r.size(), 8u);
  int i = 0;
  for (GameObject* o : r) EXPECT_EQ(o, at(i++));
  EXPECT_EQ(r.erase(at(2)), 1u);
  EXPECT_EQ(r.erase(at(2)), 0u);
  // With at(2) gone the order is 0, 1, 3, 4, so begin() + 2 is at(3), and erasing it hands back
  // at(4).
  auto it = r.begin() + 2;  // at(3) now
  it = r.erase(it);
  EXPECT_EQ(*it, at(4));
  const std::vector<GameObject*> left(r.begin(), r.end());
  EXPECT_EQ(left, (std::vector<GameObject*>{at(0), at(1), at(4), at(5), at(6), at(7)}));
  while (!r.empty()) r.erase(r.begin());
  EXPECT_EQ(r.size(), 0u);
}

// Crowded random fields against the bounce written out pair by pair: every
// target against every later one in registry order, with the play's rounded
// distance. Fields mix appearing, dying, cooling and sent-away targets, and
// clusters where one target is in reach of several.
TEST_F(TargetTest, BouncesMatchThePairByPairTestOnCrowdedFields) {
  struct Copy {
    double x, y, vx, vy;
    int cooldown, appear, dying;
  };
  auto pairByPair = [](std::vector<Copy>& field) {
    for (size_t a = 0; a < field.size(); ++a) {
      Copy& ta = field[a];
      if (ta.appear >= 64) continue;
      // The cooldown is tested again for each partner, so a target stops after its first bounce,
      // and one that starts out cooling tries none.
      for (size_t b = a + 1; b < field.size() && ta.cooldown == 0; ++b) {
        Copy& tb = field[b];
        if (tb.appear >= 64 || tb.dying != 0) continue;
        // Each coordinate is truncated before the subtraction: 100.9 and 132.1 count as 32 apart,
        // out of reach, though the real gap is 31.2.
        const int64_t dx = int64_t(truncInt(ta.x)) - truncInt(tb.x);
        const int64_t dy = int64_t(truncInt(ta.y)) - truncInt(tb.y);
        const int d = truncInt(sqrt32(static_cast<double>(dx * dx + dy * dy)));
        if (d <= 0 || d >= 32) continue;
        std::swap(ta.vx, tb.vx);
        std::swap(ta.vy, tb.vy);
        // Only ta cools down; tb can still start a bounce of its own when its turn comes.
        ta.cooldown = 45;
      }
    }
  };
  // A small generator of its own with a fixed start makes the fields repeatable and leaves the
  // game's random sequence alone. Its low bits repeat quickly, hence the shift by 8.
  uint32_t state = 99;
  auto next = [&](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  int bounces = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    clearObjectRegistry();
    const int count = 2 + int(next(90));
    // Small rounds crowd a corner, so that reach overlaps.
    const uint32_t spread = round % 3 == 0 ? 60 : 640;
    std::vector<Copy> field;
    for (int i = 0; i < count; ++i) {
      // The appear values run from 60 to 67, on both sides of the limit of 64, so that nearly
      // present targets take part and others do not.
      Copy c{double(next(spread)) + next(100) / 100.0, double(next(spread * 3 / 4)) + next(100) / 100.0,
             double(next(9)) - 4.0, double(next(9)) - 4.0, next(4) == 0 ? int(next(50)) : 0,
             next(6) == 0 ? 60 + int(next(8)) : 0, next(7) == 0 ? 1 + int(next(90)) : 0};
      if (next(15) == 0) c.x = -10000.0;  // sent away in this frame
      Target* t = addTarget(c.x, c.y);
      t->setVelocity(c.vx, c.vy);
      t->cooldown = c.cooldown;
      t->appearTimer = c.appear;
      t->dyingFrame = c.dying;
      field.push_back(c);
    }
    pairByPair(field);
    bounceTargets();
    const std::vector<Target*> now = targets();
    // Registry order is creation order after the clearing, so index i means the same target in
    // both lists.
    ASSERT_EQ(now.size(), field.size());
    for (size_t i = 0; i < field.size(); ++i) {
      EXPECT_EQ(now[i]->velX, field[i].vx) << i;
      EXPECT_EQ(now[i]->velY, field[i].vy) << i;
      EXPECT_EQ(now[i]->cooldown, field[i].cooldown) << i;
      bounces += now[i]->cooldown == 45;
    }
  }
  EXPECT_GT(bounces, 300);  // the fields do bounce
}

// The bounce tests 1 <= dx² + dy² <= 1023 in place of the play's rounded
// distance 0 < truncInt(sqrt32(dx² + dy²)) < 32. Every pair a bounce sees is
// checked: two positions on the field (any dx, dy of [0, 640) x [0, 480)),
// and a target sent away (x = -10000) against one on the field or sent away.
TEST(BounceDistance, AgreesWithTheRoundedDistanceOnEveryPairABounceSees) {
  auto rounded = [](int64_t dx, int64_t dy) {
    const int d = truncInt(sqrt32(static_cast<double>(dx * dx + dy * dy)));
    return d > 0 && d < 32;
  };
  int64_t disagreements = 0, bouncing = 0;
  auto check = [&](int64_t dx, int64_t dy) {
    const bool expected = rounded(dx, dy);
    bouncing += expected;
    disagreements += bounceDistance(dx, dy) != expected;
  };
  // Truncated positions run from 0 to 639 and 0 to 479, so these are all their differences.
  // Disagreements are counted and asserted once, rather than over a million times.
  for (int64_t dx = -639; dx <= 639; ++dx)
    for (int64_t dy = -479; dy <= 479; ++dy) check(dx, dy);
  EXPECT_EQ(bouncing, 3204);  // the integer points with 1 <= dx² + dy² <= 1023
  for (int64_t dy = -479; dy <= 479; ++dy) {
    // Both have x = -10000, so dx is 0 and they can still bounce if their heights are close.
    check(0, dy);  // two sent away
    for (int64_t x = 0; x < 640; ++x) {
      // Either one of the pair may be the one sent away, so dx is tried with both signs.
      check(-10000 - x, dy);
      check(x + 10000, dy);
    }
  }
  EXPECT_EQ(disagreements, 0);
  struct Edge {
    int64_t dx, dy;
    bool bounces;
  } edges[] = {{0, 0, false}, {1, 0, true},    {0, -1, true},  {31, 7, true},
               {22, 23, true}, {31, 8, false}, {0, 32, false}, {-10000, 0, false}};
  for (const Edge& e : edges) EXPECT_EQ(bounceDistance(e.dx, e.dy), e.bounces) << e.dx << "," << e.dy;
}

// The count comes from the argument, not from the registry, which is empty here. At level 5 the
// cap is 42: with 44 counted and 3 destroyed, 41 lets one target in and 42 stops the next. The
// rows with few counted targets get one more than were destroyed.
TEST_F(TargetTest, PlacementReplacesDestroyedTargetsUpToTheCap) {
  struct Case {
    int level, counted, destroyed, placed;
  } cases[] = {
      {1, 6, 2, 2}, {1, 6, 0, 0}, {1, 1, 0, 1}, {1, 0, 0, 1}, {3, 4, 1, 2},
      // The cap counts the destroyed ones out: n + l - k < 2 x level + 32.
      {1, 34, 1, 1}, {1, 35, 1, 0}, {1, 35, 2, 1}, {5, 42, 3, 3}, {5, 44, 3, 1}, {5, 45, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.counted << " " << c.destroyed);
    clearObjectRegistry();
    game.level = c.level;
    placeNewTargets(c.counted, c.destroyed);
    EXPECT_EQ(static_cast<int>(objectRegistry.size()), c.placed);
  }
}

TEST_F(TargetTest, PlacedTargetsTakeKindsFromTheLevelAndKeepTheirDistance) {
  struct Case {
    int level;
    std::set<int> kinds;
  } cases[] = {
      {1, {1}}, {2, {1, 2}}, {3, {1, 2, 3}}, {4, {2, 3, 4}}, {5, {2, 3, 4, 5}},
      {6, {2, 3, 4, 5, 6}}, {7, {3, 4, 5, 6}}, {8, {4, 5, 6}}, {9, {5, 6}}, {10, {5, 6}},
      {11, {6, 7}}, {12, {7, 8}}, {15, {7, 8}}, {16, {7}}, {40, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    clearObjectRegistry();
    game.level = c.level;
    std::set<int> seen;
    // The comparison of kinds fails for a missing kind as well as for a foreign one, so each level
    // needs enough rounds to draw every kind it allows.
    for (int round = 0; round < 20; ++round) placeNewTargets(0, 1);
    for (Target* t : targets()) {
      seen.insert(t->kind);
      for (Target* u : targets()) {
        if (u == t) continue;
        const double d = std::hypot(t->getX() - u->getX(), t->getY() - u->getY());
        EXPECT_GE(d, 37.0);
      }
    }
    EXPECT_EQ(seen, c.kinds);
  }
}

TEST_F(TargetTest, PlacementDrawOrder) {
  game.level = 1;
  frameTimer->setSeed(151);
  FrameTimer reference(nullptr);
  reference.setSeed(151);
  // Two draws come before the first point; the crowded field test counts them too.
  reference.nextRandom();
  reference.nextRandom();
  const int x = reference.nextRandom() % 628;
  const int y = reference.nextRandom() % 400;
  reference.nextRandom();  // kind draw, one kind at level 1
  reference.nextRandom();  // angle
  const int appear = 64 + reference.nextRandom() % 128;
  const uint64_t before = frameTimer->randomCalls;
  placeNewTargets(6, 1);
  ASSERT_EQ(objectRegistry.size(), 1u);
  Target* t = targets().front();
  EXPECT_EQ(t->getX(), x);
  EXPECT_EQ(t->getY(), y);
  EXPECT_EQ(t->kind, 1);
  EXPECT_EQ(t->appearTimer, appear);
  EXPECT_EQ(frameTimer->randomCalls - before, 7u);
  // Equal states show that the same sequence was used up, so later draws stay in step.
  EXPECT_EQ(frameTimer->randomState, reference.randomState);
}

// The middle of a grid cell is about 21.2 from its corners, less than the 37 that placed targets
// keep between them. The pool must have a slot left beyond the grid, or placement would end before
// its first draw.
TEST_F(TargetTest, ACrowdedFieldGivesUpAfter1000RejectedPoints) {
  // A grid of targets 30 apart leaves no point with room for another.
  for (int y = 0; y <= 420; y += 30) {
    for (int x = 0; x <= 640; x += 30) addTarget(x, y);
  }
  const size_t before = objectRegistry.size();
  // The lowest free slot is handed out first, so creating and freeing a target reveals the address
  // that comes next.
  Target* probe = createTarget();  // the slot the new target will take
  objectRegistry.erase(probe);
  delete probe;
  const uint64_t draws = frameTimer->randomCalls;
  placeNewTargets(6, 1);
  EXPECT_EQ(objectRegistry.size(), before);
  // Two draws at the start, then an x and a y for each of the 1000 points.
  EXPECT_EQ(frameTimer->randomCalls, draws + 2 + 2 * 1000);
  EXPECT_EQ(createTarget(), probe);  // its slot is free again
}

}  // namespace
