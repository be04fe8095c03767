// Hits, payouts, fever start and bomb, freeze, fever clock, bonus and score.
#include <climits>
#include <cmath>
#include <vector>

#include "game/gameplay/arith.h"

#include "play_fixture.h"

namespace {

using HitsTest = PlayTest;

// Two idle targets far from the ball keep placement from adding any.
void addBystanders() {
  // Both stand more than 128 pixels from a ball at (300, 200), so even the giant reach misses
  // them, and with heat 0 the fever bomb passes them over.
  PlayTest::addTarget(600.0, 440.0);
  PlayTest::addTarget(560.0, 440.0);
}

// A target whose centre lies dx to the right of the ball's centre.
Target* targetAtBall(double dx = 0.0, int kind = 0, int heat = 0) {
  // A target's position is its corner, with its centre 8 pixels further on both axes, while the
  // ball's position is already its centre. Taking off 8 makes dx the true distance between the
  // centres.
  return PlayTest::addTarget(playField.ballX - 8.0 + dx, playField.ballY - 8.0, kind, heat);
}

TEST_F(HitsTest, TheFirstHitOfAPlay) {
  addBystanders();
  placeBall(300.0, 200.0, 10.0, 0.0);
  Target* t = targetAtBall();
  game.playTime = 50;
  playField.stepHits();
  EXPECT_EQ(playField.fieldState, HitPause);
  EXPECT_EQ(playField.chain, 1);
  EXPECT_EQ(playField.scoreLow, 4u);  // s = 2: 2 x 2 x chain 1 x (0 / 10 + 1)
  EXPECT_EQ(playField.gauge, 7);
  // The time given back is heat / 10 + 1 in whole numbers, so even a target with heat 0 takes one
  // frame off the play time.
  EXPECT_EQ(game.playTime, 49);
  EXPECT_TRUE(t->isDying());
  EXPECT_EQ(t->popupPoints, 4);
  EXPECT_EQ(t->popupChain, 1);
  EXPECT_EQ(t->cooldown, 64);
  EXPECT_EQ(playField.mode, MODE_NORMAL);
}

// Points are s x s x chain x (heat / 10 + 1), with s the speed over 5 and the chain already raised
// by this hit. At speed 5 with chain 9 before and heat 45 that is 1 x 10 x 5 = 50. An item leaves
// out the heat factor, so heat 100 pays 4 at speed 10, but its time back still follows the heat:
// 11 frames. During the bonus display ordinary hits add nothing to the gauge, while an item still
// adds its 10.
TEST_F(HitsTest, Payouts) {
  struct Case {
    const char* name;
    int kind, heat, chainBefore, mode, bonusTimer;
    double vx, vy;
    uint32_t points;
    int gauge, feverTimer, shake, timeBack;
  } cases[] = {
      // Fever cases start with gauge and fever time 300 and lose 2 to the clock.
      {"cold", 0, 0, 0, MODE_NORMAL, 0, 10.0, 0.0, 4, 7, 0, 0, 1},
      {"cold, chain 9", 0, 45, 9, MODE_NORMAL, 0, 3.0, 4.0, 50, 7, 0, 0, 5},
      {"resting ball", 0, 100, 0, MODE_NORMAL, 0, 0.0, 0.0, 0, 7, 0, 0, 11},
      {"hot", 0, 300, 0, MODE_NORMAL, 0, 10.0, 0.0, 124, 37, 0, 7, 31},
      {"cold during bonus", 0, 0, 0, MODE_NORMAL, 100, 10.0, 0.0, 4, 0, 0, 0, 1},
      {"hot during bonus", 0, 300, 0, MODE_NORMAL, 100, 10.0, 0.0, 124, 0, 0, 7, 31},
      {"cold in fever", 0, 0, 0, MODE_FEVER, 0, 10.0, 0.0, 4, 301, 301, 0, 1},
      {"hot in fever", 0, 256, 0, MODE_FEVER, 0, 10.0, 0.0, 104, 361, 361, 7, 26},
      {"item", KIND_ITEM, 100, 0, MODE_NORMAL, 0, 10.0, 0.0, 4, 10, 0, 0, 11},
      {"item during bonus", KIND_ITEM, 100, 0, MODE_NORMAL, 100, 10.0, 0.0, 4, 10, 0, 0, 11},
      {"item in fever", KIND_ITEM, 100, 2, MODE_FEVER, 0, 10.0, 0.0, 12, 299, 299, 0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A target left from the case before would sit within reach of the ball and be counted along
    // with the new one.
    clearObjectRegistry();
    playField.reset(320, 240);
    game.shake = 0;
    // 1000 is well above the largest time back in the table, 31, so the floor at zero cannot hide
    // a wrong amount.
    game.playTime = 1000;
    addBystanders();
    placeBall(300.0, 200.0, c.vx, c.vy);
    playField.chain = c.chainBefore;
    playField.mode = c.mode;
    playField.bonusTimer = c.bonusTimer;
    if (c.mode == MODE_FEVER) {
      playField.gauge = 300;
      playField.feverTimer = 300;
    }
    // One wall is opened beforehand so that its restoration by an item can be seen.
    playField.walls[0] = -1;
    Target* t = targetAtBall(0.0, c.kind, c.heat);
    playField.stepHits();
    EXPECT_EQ(playField.scoreLow, c.points);
    EXPECT_EQ(t->popupPoints, static_cast<int>(c.points));
    EXPECT_EQ(playField.chain, c.chainBefore + 1);
    EXPECT_EQ(playField.gauge, c.gauge);
    EXPECT_EQ(playField.feverTimer, c.feverTimer);
    EXPECT_EQ(game.shake, c.shake);
    EXPECT_EQ(game.playTime, 1000 - c.timeBack);
    EXPECT_EQ(playField.feverChain, c.mode == MODE_FEVER ? 1 : 0);
    EXPECT_EQ(playField.popTimer, c.mode == MODE_FEVER ? 10 : 0);
    // Only the item restores the walls.
    EXPECT_EQ(playField.walls[0], c.kind == KIND_ITEM ? 1 : -1);
  }
}

TEST_F(HitsTest, TimeBackStopsAtZero) {
  addBystanders();
  placeBall(300.0, 200.0, 10.0, 0.0);
  // Heat 300 gives back 31 frames, more than the 5 that have been played.
  targetAtBall(0.0, 0, 300);
  game.playTime = 5;
  playField.stepHits();
  EXPECT_EQ(game.playTime, 0);
}

// The distance is truncated before the strict comparison, so 31.9 counts as 31 and hits, while
// 32.0 does not. The ball is at rest here: a hit needs no speed, although it then pays nothing.
TEST_F(HitsTest, ReachIs32Or128WhileGiant) {
  struct Case {
    int giantTimer;
    double distance;
    bool hit;
  } cases[] = {
      {0, 31.0, true}, {0, 31.9, true}, {0, 32.0, false}, {1, 100.0, true},
      {1, 127.5, true}, {1, 128.0, false}, {0, -31.0, true}, {0, 100.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.giantTimer << " " << c.distance);
    clearObjectRegistry();
    playField.reset(320, 240);
    addBystanders();
    placeBall(300.0, 200.0, 0.0, 0.0);
    playField.giantTimer = c.giantTimer;
    Target* t = targetAtBall(c.distance);
    playField.stepHits();
    EXPECT_EQ(t->isDying(), c.hit);
  }
}

// The reach test leaves out the square root when one axis alone is as far
// as the reach. Against the rounded distance written out in full, for
// targets on the field and sent away: balls on a grid across each reach
// (1/16 pixel for 32, 1/4 for 128), and the floats next to every axis
// boundary |d| = reach with the other axis across its whole range.
TEST(HitReach, AgreesWithTheRoundedDistance) {
  // The order of the operations is part of the reference, since the rounding of each one can
  // decide a case on the boundary. A NaN coordinate gives a NaN distance, which truncates to 0 and
  // so counts as within reach.
  auto full = [](double bx, double by, int32_t tx, int32_t ty, int reach) {
    const double dx = sub32(tx + 8, bx), dy = sub32(ty + 8, by);
    return truncInt(sqrt32(add32(mul32(dx, dx), mul32(dy, dy)))) < reach;
  };
  struct Spot {
    int32_t x, y;
  } spots[] = {{0, 0}, {301, 227}, {608, 448}, {-10000, 227}};
  int64_t disagreements = 0, inside = 0, checked = 0;
  for (int reach : {32, 128}) {
    const int steps = reach == 32 ? 16 : 4;
    for (const Spot& t : spots) {
      const double cx = t.x + 8, cy = t.y + 8;
      auto check = [&](double bx, double by) {
        const bool expected = full(bx, by, t.x, t.y, reach);
        // Results are counted and asserted once at the end, because the grids come to about nine
        // million positions.
        inside += expected;
        ++checked;
        disagreements += inHitReach(bx, by, t.x, t.y, reach) != expected;
      };
      // The grid runs two pixels past the reach on each side: for 32 that is 34 x 16 = 544 steps
      // either way.
      const int span = (reach + 2) * steps;
      for (int i = -span; i <= span; ++i)
        for (int j = -span; j <= span; ++j) check(cx + double(i) / steps, cy + double(j) / steps);
      // The neighbours are taken in float, not double, so they are the closest single-precision
      // positions on either side of the boundary.
      auto neighbours = [](double v) {
        const float f = static_cast<float>(v);
        return std::vector<double>{std::nextafter(f, -1e9f), f, std::nextafter(f, 1e9f)};
      };
      for (int side : {-1, 1}) {
        for (double bx : neighbours(cx + side * reach))
          for (int j = -span; j <= span; ++j) check(bx, cy + double(j) / steps);
        for (double by : neighbours(cy + side * reach))
          for (int i = -span; i <= span; ++i) check(cx + double(i) / steps, by);
      }
    }
  }
  // This guards against two tests that agree because they both reject everything. A disc of radius
  // 32 fills about 70 percent of its 68-pixel square, so a quarter is a loose lower bound.
  EXPECT_GT(inside, checked / 4);
  EXPECT_EQ(disagreements, 0);
  // NaN goes through the full test.
  EXPECT_EQ(inHitReach(std::nan(""), 0.0, 0, 0, 32), full(std::nan(""), 0.0, 0, 0, 32));
}

// A target can be hit once its appear timer is below 64, before it has finished appearing: 63 is
// hit and 64 is not.
TEST_F(HitsTest, AppearingOrDyingTargetsAreNotHit) {
  struct Case {
    int appear, dying;
    bool hit;
  } cases[] = {{64, 0, false}, {100, 0, false}, {63, 0, true}, {0, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.appear << " " << c.dying);
    clearObjectRegistry();
    playField.reset(320, 240);
    addBystanders();
    placeBall(300.0, 200.0, 0.0, 0.0);
    Target* t = targetAtBall();
    t->appearTimer = c.appear;
    t->dyingFrame = c.dying;
    playField.stepHits();
    EXPECT_EQ(playField.chain, c.hit ? 1 : 0);
  }
}

// The chain goes up before each payout, so the first target pays 4 x 1 and the second 4 x 2,
// together 12. Registry order is the order of creation, which makes the left one first.
TEST_F(HitsTest, TwoHitsInOneFrameNumberTheChainInRegistryOrder) {
  addBystanders();
  placeBall(300.0, 200.0, 10.0, 0.0);
  Target* first = targetAtBall(-5.0);
  Target* second = targetAtBall(5.0);
  playField.stepHits();
  EXPECT_EQ(first->popupChain, 1);
  EXPECT_EQ(second->popupChain, 2);
  EXPECT_EQ(second->popupPoints, 8);
  EXPECT_EQ(playField.scoreLow, 12u);
  EXPECT_EQ(objectRegistry.size(), 6u);  // two destroyed, two placed
}

// The hit pays 4 x 21 = 84 and lifts the gauge over 640, which starts the fever. The bomb then
// takes the same target although it is already dying, raises the chain to 2 and replaces its popup
// with 1000 x 2. Gauge and timer start at 640 and lose 2 to the clock in the same frame, hence
// 638.
TEST_F(HitsTest, TheHitThatFillsTheGaugeAlsoBombsAHotTarget) {
  addBystanders();
  placeBall(300.0, 200.0, 10.0, 0.0);
  Target* t = targetAtBall(0.0, 0, 200);
  playField.gauge = 634;
  playField.walls[2] = -1;
  playField.stepHits();
  EXPECT_EQ(playField.chain, 2);  // once by the hit, once by the bomb
  EXPECT_EQ(t->popupChain, 2);
  EXPECT_EQ(t->popupPoints, 2000);
  EXPECT_EQ(t->dyingFrame, 1);
  EXPECT_EQ(playField.scoreLow, 4u * 21u + 2000u);
  EXPECT_EQ(playField.walls[2], 1);
  EXPECT_EQ(playField.mode, MODE_FEVER);
  EXPECT_EQ(playField.feverTimer, 638);
  EXPECT_EQ(playField.gauge, 638);
  EXPECT_EQ(game.playTime, 0);
}

// The starter is cold, so it brings no shake of its own and is not bombed. Each bombed target
// raises the chain and then pays 1000 times it, so the first after the starter pays 2000. One
// bombed target gives no shake, two to seven give 20, and eight give 50.
TEST_F(HitsTest, FeverBombTakesEveryHotTargetAndShakesByCount) {
  struct Case {
    int hotTargets;
    int shake;
  } cases[] = {{0, 0}, {1, 0}, {2, 20}, {7, 20}, {8, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hotTargets);
    clearObjectRegistry();
    playField.reset(320, 240);
    game.shake = 0;
    placeBall(300.0, 200.0, 10.0, 0.0);
    Target* starter = targetAtBall();
    std::vector<Target*> hot;
    for (int i = 0; i < c.hotTargets; ++i) {
      Target* h = addTarget(20.0 + 70.0 * i, 400.0, 8, 216);
      if (i == 0) h->appearTimer = 150;  // appearing ones are bombed too
      if (i == 1) h->dyingFrame = 40;    // and exploding ones start again
      hot.push_back(h);
    }
    // Heat 192 is still too cold for the bomb, which takes 200 in the test above. The item beside
    // it is spared because of its kind, whatever its heat.
    Target* cold = addTarget(20.0, 20.0, 0, 192);
    Target* hotItem = addTarget(100.0, 20.0, KIND_ITEM, 300);
    playField.gauge = 640;
    playField.stepHits();
    EXPECT_EQ(playField.chain, 1 + c.hotTargets);
    for (size_t i = 0; i < hot.size(); ++i) {
      EXPECT_EQ(hot[i]->dyingFrame, 1);
      EXPECT_EQ(hot[i]->popupChain, 2 + static_cast<int>(i));
      EXPECT_EQ(hot[i]->popupPoints, 1000 * (2 + static_cast<int>(i)));
      EXPECT_EQ(hot[i]->cooldown, 64);
    }
    EXPECT_FALSE(cold->isDying());
    EXPECT_FALSE(hotItem->isDying());
    EXPECT_EQ(game.shake, c.shake);
    EXPECT_EQ(playField.feverChain, 0);  // the bomb counts no fever chain
    EXPECT_EQ(starter->popupChain, 1);
  }
}

// Freezing sets the heat of cold ordinary targets to 255 and leaves hotter ones and items as they
// are. An appear timer of 1 is enough to be passed over, though such a target could already be
// hit.
TEST_F(HitsTest, AHotItemFreezesThePresentColdTargets) {
  placeBall(300.0, 200.0, 10.0, 0.0);
  targetAtBall(0.0, KIND_ITEM, 255);
  Target* cold = addTarget(20.0, 20.0, 0, 10);
  Target* appearing = addTarget(100.0, 20.0, 0, 10);
  appearing->appearTimer = 1;
  Target* hot = addTarget(200.0, 20.0, 0, 300);
  Target* otherItem = addTarget(300.0, 20.0, KIND_ITEM, 100);
  playField.stepHits();
  EXPECT_EQ(cold->heat, 255);
  EXPECT_EQ(appearing->heat, 10);
  EXPECT_EQ(hot->heat, 300);
  EXPECT_EQ(otherItem->heat, 100);
}

TEST_F(HitsTest, ACoolItemDoesNotFreeze) {
  placeBall(300.0, 200.0, 10.0, 0.0);
  targetAtBall(0.0, KIND_ITEM, 254);
  Target* cold = addTarget(20.0, 20.0, 0, 10);
  playField.stepHits();
  EXPECT_EQ(cold->heat, 10);
}

// The clock takes 2 a frame: 640 - 2 x 270 is 100, which does not yet count as ending, and frame
// 271 brings 98. The time reaches 0 on frame 320, where the bonus display starts, and the mode
// changes one frame later. The bonus timer still reads 240 after frame 330, so stepHits does not
// count it down.
TEST_F(HitsTest, FeverClockRuns320ActiveFramesThenStartsTheBonusDisplay) {
  addBystanders();
  placeBall(300.0, 200.0, 0.0, 0.0);
  playField.feverTimer = 640;
  playField.gauge = 640;
  playField.mode = MODE_FEVER;
  int endingFrom = 0, bonusFrom = 0, normalFrom = 0;
  for (int frame = 1; frame <= 330; ++frame) {
    playField.stepHits();
    if (!endingFrom && playField.feverEnding) endingFrom = frame;
    if (!bonusFrom && playField.bonusTimer) bonusFrom = frame;
    if (!normalFrom && playField.mode == MODE_NORMAL) normalFrom = frame;
  }
  EXPECT_EQ(endingFrom, 271);  // fever time 98
  EXPECT_EQ(bonusFrom, 320);
  EXPECT_EQ(normalFrom, 321);
  EXPECT_EQ(playField.bonusTimer, 240);
  EXPECT_EQ(playField.gauge, 0);
  EXPECT_EQ(playField.feverEnding, 0);
}

TEST_F(HitsTest, FeverEndingStaysSetWhenHitsRaiseTheTime) {
  addBystanders();
  placeBall(300.0, 200.0, 0.0, 0.0);
  // 101 less 2 is 99, just under the limit of 100. The added 200 lifts the time well above it
  // again, yet the flag stays set.
  playField.feverTimer = 101;
  playField.mode = MODE_FEVER;
  playField.stepHits();
  EXPECT_EQ(playField.feverEnding, 1);
  playField.feverTimer += 200;
  playField.stepHits();
  EXPECT_EQ(playField.feverEnding, 1);
}

// The points are cut to 100000000 before they are added, and the low word carries into the high
// one at 1000000000: 999999999 + 100000000 leaves 99999999 and one carry. Without the cut first,
// 4000000000 points on a nearly full low word would overflow 32 bits.
TEST_F(HitsTest, ScoreAdditionCapsAndCarries) {
  struct Case {
    uint32_t high, low, points, expHigh, expLow;
  } cases[] = {
      {0, 999999990u, 10u, 1, 0},
      {0, 0, 100000000u, 0, 100000000u},
      {0, 0, 100000001u, 0, 100000000u},
      {0, 0, 4000000000u, 0, 100000000u},
      {5, 999999999u, 100000000u, 6, 99999999u},
      {0, 999999989u, 10u, 0, 999999999u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " + " << c.points);
    playField.scoreHigh = c.high;
    playField.scoreLow = c.low;
    playField.addScore(c.points);
    EXPECT_EQ(playField.scoreHigh, c.expHigh);
    EXPECT_EQ(playField.scoreLow, c.expLow);
  }
}

// At speed 10 and heat 300 a hit pays 124 times the raised chain. 30000001 x 124 is beyond an int,
// so the popup stops at INT_MAX and the score at its cap; 200001 x 124 = 24800124 is below both
// limits, so popup and score agree.
TEST_F(HitsTest, HugePayoutsAreCappedWhileThePopupShowsWhatAnIntHolds) {
  struct Case {
    int chainBefore;
    int popup;
  } cases[] = {
      {30000000, INT_MAX},                           // 3.7e9 points
      {1000000000, INT_MAX},                         // 1.2e11 points
      {200000, 24800124},                            // fits: shown exactly, capped below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chainBefore);
    clearObjectRegistry();
    playField.reset(320, 240);
    addBystanders();
    placeBall(300.0, 200.0, 10.0, 0.0);
    playField.chain = c.chainBefore;
    Target* t = targetAtBall(0.0, 0, 300);
    playField.stepHits();
    EXPECT_EQ(t->popupPoints, c.popup);
    EXPECT_EQ(playField.scoreLow, std::min<uint32_t>(100000000u, static_cast<uint32_t>(c.popup)));
  }
}

}  // namespace
