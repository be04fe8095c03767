// The ball: spring, brake, pull threshold, walls, loss test, giant mode.
#include <cmath>

#include "play_fixture.h"

namespace {

using BallTest = PlayTest;

// The cursor is far enough away that the pull lasts for all thirteen frames; once the ball came
// within ten pixels, the spring would stop changing.
TEST_F(BallTest, SpringGrowsByStepsUntilItSettlesAtTheCeiling) {
  placeBall(328.0, 248.0, 0.0, 0.0);
  playField.cursorX = 428;  // 100 to the right
  playField.cursorY = 248;
  double previous = 0.0;
  for (int frame = 1; frame <= 13; ++frame) {
    SCOPED_TRACE(frame);
    playField.stepBall();
    const double s = playField.spring;
    if (frame == 1) {
      // The step is the float 0.09f widened to double, so a comparison with the double 0.09 would
      // fail in the last bits.
      EXPECT_EQ(s, static_cast<double>(0.09f));
      // From rest the first pull is the whole velocity.
      EXPECT_EQ(playField.ballVelX, s);
      EXPECT_EQ(playField.ballX, static_cast<double>(328.0f + 0.09f));
      EXPECT_EQ(playField.ballVelY, 0.0);
    }
    // Ten rounded steps add up to a little less than 0.9, so the ceiling does not yet apply on
    // frame 10 and one more whole step is taken.
    if (frame <= 10) {
      EXPECT_LT(s, 0.9);
      EXPECT_NEAR(s - previous, 0.09, 1e-6);
    } else if (frame == 11) {
      EXPECT_NEAR(s, 0.99, 1e-6);  // the step from just below 0.9 overshoots
    } else {
      EXPECT_EQ(s, 0.9);  // then the ceiling holds
    }
    previous = s;
  }
}

// A free frame takes a speed of 10 to 9.8, as the wall test shows, while a braked one takes it to
// 7, so the two losses are not combined. The cursor is 200 pixels away, so the spring is cleared
// by the brake and not for want of a pull.
TEST_F(BallTest, BrakeDropsThirtyPercentAndClearsTheSpring) {
  placeBall(300.0, 200.0, 10.0, -20.0);
  playField.cursorX = 500;
  playField.spring = 0.5;
  playField.brakeHeld = 1;
  const double expected[][2] = {{7.0, -14.0}, {4.9, -9.8}, {3.43, -6.86}};
  for (const auto& v : expected) {
    playField.stepBall();
    EXPECT_EQ(playField.spring, 0.0);
    EXPECT_NEAR(playField.ballVelX, v[0], 1e-5);
    EXPECT_NEAR(playField.ballVelY, v[1], 1e-5);
  }
  // Released: the pull starts again from nothing.
  playField.brakeHeld = 0;
  playField.stepBall();
  EXPECT_EQ(playField.spring, static_cast<double>(0.09f));
}

// The threshold is strict and applies to the straight distance: (6, 8) is exactly 10 away and
// gives no pull, while (-7, 8) is about 10.63 away and does.
TEST_F(BallTest, PullOnlyBeyondTenPixels) {
  struct Case {
    int cursorDx, cursorDy;
    bool pulled;
  } cases[] = {
      {10, 0, false}, {0, -10, false}, {6, 8, false}, {11, 0, true}, {-7, 8, true}, {100, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursorDx << "," << c.cursorDy);
    playField.reset(320, 240);
    placeBall(300.0, 200.0, 0.0, 0.0);
    playField.cursorX = 300 + c.cursorDx;
    playField.cursorY = 200 + c.cursorDy;
    // Starting from 0.5 tells a spring that is left alone from one that is cleared: inside the
    // threshold it keeps its value, unlike under the brake.
    playField.spring = 0.5;
    playField.stepBall();
    EXPECT_NEAR(playField.cursorDistance, std::hypot(c.cursorDx, c.cursorDy), 1e-4);
    if (c.pulled) {
      EXPECT_NEAR(playField.spring, 0.59, 1e-6);
      EXPECT_NE(playField.ballVelX + playField.ballVelY, 0.0);
    } else {
      EXPECT_EQ(playField.spring, 0.5);
      EXPECT_EQ(playField.ballVelX, 0.0);
      EXPECT_EQ(playField.ballVelY, 0.0);
    }
  }
}

// A counter of 1 is a standing wall and -1 an open one. Outside fever a bounce turns 1 into -1,
// also while the mode is still 0; in fever the counter stays at 1. From 20, a step of about ten
// pixels would end near 10, so the ball is put back on 16.
TEST_F(BallTest, WallsHoldOnceOutsideFeverAndAlwaysInFever) {
  struct Case {
    const char* name;
    double x, y, vx, vy;
    int wall;
    int counter;
    int mode;
    bool bounces;
    int counterAfter;
  } cases[] = {
      {"left", 20.0, 200.0, -10.0, 0.0, 0, 1, MODE_NORMAL, true, -1},
      {"top", 300.0, 20.0, 0.0, -10.0, 1, 1, MODE_NORMAL, true, -1},
      {"right", 604.0, 200.0, 10.0, 0.0, 2, 1, MODE_NORMAL, true, -1},
      {"bottom", 300.0, 420.0, 0.0, 10.0, 3, 1, MODE_NORMAL, true, -1},
      {"left open", 20.0, 200.0, -10.0, 0.0, 0, -1, MODE_NORMAL, false, -1},
      {"left before the first active frame", 20.0, 200.0, -10.0, 0.0, 0, 1, 0, true, -1},
      {"left in fever", 20.0, 200.0, -10.0, 0.0, 0, 1, MODE_FEVER, true, 1},
      {"bottom in fever", 300.0, 420.0, 0.0, 10.0, 3, 1, MODE_FEVER, true, 1},
  };
  const double wallPos[] = {16.0, 16.0, 608.0, 424.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playField.reset(320, 240);
    placeBall(c.x, c.y, c.vx, c.vy);
    playField.walls[c.wall] = c.counter;
    playField.mode = c.mode;
    playField.stepBall();
    const bool horizontal = c.wall == 0 || c.wall == 2;
    const double pos = horizontal ? playField.ballX : playField.ballY;
    const double vel = horizontal ? playField.ballVelX : playField.ballVelY;
    // Walls 0 and 1 lie at the low end of their axis, where inward is positive.
    const double inward = (c.wall < 2) ? 1.0 : -1.0;
    if (c.bounces) {
      EXPECT_EQ(pos, wallPos[c.wall]);
      EXPECT_NEAR(vel, inward * 9.8, 1e-5);  // the speed is kept
    } else {
      EXPECT_LT(pos, wallPos[c.wall]);
      EXPECT_NEAR(vel, -9.8, 1e-5);
    }
    EXPECT_EQ(playField.walls[c.wall], c.counterAfter);
  }
}

TEST_F(BallTest, ASecondApproachPassesThroughAWornWall) {
  placeBall(20.0, 200.0, -10.0, 0.0);
  playField.stepBall();
  EXPECT_EQ(playField.ballX, 16.0);
  EXPECT_EQ(playField.walls[0], -1);
  playField.ballVelX = -10.0;
  playField.cursorX = 16;
  playField.stepBall();
  EXPECT_LT(playField.ballX, 16.0);
}

// One open wall is enough, but the outward speed must suffice on both axes when both limits are
// passed. With left open and top closed, (-7.0, -6.9) stays in play and (-7.0, -7.0) is lost.
TEST_F(BallTest, LossNeedsAnOpenWallAndOutwardSpeedOnEveryPassedLimit) {
  struct Case {
    const char* name;
    double x, y, vx, vy;
    int walls[4];
    bool lost;
  } cases[] = {
      {"left -6.9", -100.0, 200.0, -6.9, 0.0, {-1, 1, 1, 1}, false},
      {"left -7.0", -100.0, 200.0, -7.0, 0.0, {-1, 1, 1, 1}, true},
      {"left closed", -100.0, 200.0, -20.0, 0.0, {1, 1, 1, 1}, false},
      {"left counter 0 is open", -100.0, 200.0, -7.0, 0.0, {0, 1, 1, 1}, true},
      {"just inside the limit", -63.0, 200.0, -20.0, 0.0, {-1, 1, 1, 1}, false},
      {"top", 300.0, -65.0, 0.0, -7.0, {1, -1, 1, 1}, true},
      {"right", 673.0, 200.0, 7.0, 0.0, {1, 1, -1, 1}, true},
      {"right 6.9", 673.0, 200.0, 6.9, 0.0, {1, 1, -1, 1}, false},
      {"bottom", 300.0, 513.0, 0.0, 7.5, {1, 1, 1, -1}, true},
      {"left open, top closed, slow up", -100.0, -100.0, -7.0, -6.9, {-1, 1, 1, 1}, false},
      {"left open, top closed, fast up", -100.0, -100.0, -7.0, -7.0, {-1, 1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playField.ballX = c.x;
    playField.ballY = c.y;
    playField.ballVelX = c.vx;
    playField.ballVelY = c.vy;
    std::copy(std::begin(c.walls), std::end(c.walls), playField.walls);
    EXPECT_EQ(playField.ballLost(), c.lost);
  }
}

// The ball starts inside the limit and crosses it during the step, from -60 to about -89, so the
// loss is judged on the moved position.
TEST_F(BallTest, ALostBallEndsThePlayWithSubState5) {
  placeBall(-60.0, 200.0, -30.0, 0.0);
  playField.walls[0] = -1;
  playField.stepBall();
  EXPECT_EQ(game.state, Result);
  EXPECT_EQ(resultScene.step, ResultBallLost);
}

// An activation sets the timer to 300 and the same step already counts it down, hence 299. A
// running timer blocks a new activation, so 50 goes to 49 with the stock still 2.
TEST_F(BallTest, GiantNeedsStockAndAnIdleTimer) {
  struct Case {
    int held, stock, timer;
    int timerAfter, stockAfter;
  } cases[] = {
      {1, 2, 0, 299, 1}, {1, 1, 0, 299, 0}, {1, 0, 0, 0, 0}, {1, 2, 50, 49, 2}, {0, 2, 0, 0, 2}, {0, 2, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held << " " << c.stock << " " << c.timer);
    placeBall(300.0, 200.0, 0.0, 0.0);
    playField.giantHeld = static_cast<int16_t>(c.held);
    playField.bigStock = c.stock;
    playField.giantTimer = c.timer;
    playField.stepBall();
    EXPECT_EQ(playField.giantTimer, c.timerAfter);
    EXPECT_EQ(playField.bigStock, c.stockAfter);
  }
}

TEST_F(BallTest, HoldingTheRightButtonChainsActivationsWhileStockLasts) {
  placeBall(300.0, 200.0, 0.0, 0.0);
  playField.giantHeld = 1;
  std::vector<int> normalFrames;
  for (int frame = 1; frame <= 700; ++frame) {
    playField.stepBall();
    if (playField.giantTimer == 0) normalFrames.push_back(frame);
  }
  EXPECT_EQ(playField.bigStock, 0);
  // Each activation is giant while the timer is non-zero after its step;
  // the next starts in the frame after the timer ran out.
  ASSERT_FALSE(normalFrames.empty());
  // After frame n the timer holds 300 - n, so it first reads 0 on frame 300. The second
  // activation, on frame 301, runs out on 600, and with the stock spent frames 601 to 700 are
  // normal too: 102 in all.
  EXPECT_EQ(normalFrames.front(), 300);
  EXPECT_EQ(normalFrames[1], 600);
  EXPECT_EQ(static_cast<int>(normalFrames.size()), 700 - 2 * 299);
}

}  // namespace
