// The first half of an active frame: the ball on its spring, giant mode,
// the trail, the walls and the loss test.
#include <cstring>

#include "game/gameplay/arith.h"
#include "game/gameplay/play_field.h"
#include "game/gameplay/play_sound.h"
#include "game/scenes/result_scene.h"
#include "game/shell/game.h"

namespace {
constexpr double kPullThreshold = 10.0;
constexpr double kPullGrowth = 0.09;
constexpr double kPullCeiling = 0.9;
constexpr double kFriction = 0.98;
constexpr double kBrakeFriction = 0.7;
constexpr int kGiantFrames = 300;
constexpr double kWallLeft = 16.0, kWallTop = 16.0, kWallRight = 608.0, kWallBottom = 424.0;
constexpr int kWallWear = 2;
constexpr double kLossLeft = -64.0, kLossTop = -64.0, kLossRight = 672.0, kLossBottom = 512.0;
constexpr double kLossSpeed = 7.0;
}  // namespace

// The ball moves first, so stepHits works with this frame's position, speed and centre.
void PlayField::stepActive() {
  stepBall();
  stepHits();
}

void PlayField::stepBall() {
  const double dx = sub32(cursorX, ballX);
  const double dy = sub32(cursorY, ballY);
  cursorDistance = sqrt32(add32(mul32(dx, dx), mul32(dy, dy)));
  double ax = 0.0, ay = 0.0;
  if (brakeHeld == 0) {
    if (cursorDistance > kPullThreshold) {
      // The test precedes the growth, so spring can pass the ceiling for one frame: 0.85 becomes
      // 0.94, then 0.9. Within the threshold it keeps its value; only the brake resets it.
      spring = spring < kPullCeiling ? add32(spring, kPullGrowth) : kPullCeiling;
      // The offset is scaled to length 1, so the pull depends on spring and not on distance: dx =
      // 30, dy = 40 and spring 0.5 give 0.3 and 0.4. The threshold also keeps the divisor above
      // zero.
      ax = mul32(div32(dx, cursorDistance), spring);
      ay = mul32(div32(dy, cursorDistance), spring);
    }
    // Friction acts before this frame's pull is added. At full spring the speed therefore levels
    // off near 45, where the 2 percent lost equals the 0.9 gained.
    ballVelX = mul32(ballVelX, kFriction);
    ballVelY = mul32(ballVelY, kFriction);
  } else {
    spring = 0.0;
    ballVelX = mul32(ballVelX, kBrakeFriction);
    ballVelY = mul32(ballVelY, kBrakeFriction);
  }

  // Holding the button uses no more stock while the timer runs; if it is still held after the
  // timer reaches 0, the next frame spends another.
  if (giantHeld != 0 && bigStock > 0 && giantTimer == 0) {
    giantTimer = kGiantFrames;
    --bigStock;
    playSound("data/cursor34.wav");
  }
  if (giantTimer > 0) --giantTimer;

  ballVelX = add32(ballVelX, ax);
  ballVelY = add32(ballVelY, ay);
  ballX = add32(ballX, ballVelX);
  ballY = add32(ballY, ballVelY);

  // Centre, speed and trail are taken before the walls move the ball back.
  centreX = truncInt(add32(ballX, 8.0));
  centreY = truncInt(add32(ballY, 8.0));
  speed = truncInt(sqrt32(add32(mul32(ballVelX, ballVelX), mul32(ballVelY, ballVelY))));
  // The ranges overlap, hence memmove. The oldest entry drops off the end and index 0 takes the
  // newest.
  std::memmove(trailX + 1, trailX, sizeof trailX - sizeof trailX[0]);
  std::memmove(trailY + 1, trailY, sizeof trailY - sizeof trailY[0]);
  std::memmove(trailMode + 1, trailMode, sizeof trailMode - sizeof trailMode[0]);
  trailX[0] = truncInt(ballX);
  trailY[0] = truncInt(ballY);
  trailMode[0] = mode;

  // Each closed wall holds once outside fever: 1 - 2 leaves it open.
  const int wear = mode == MODE_FEVER ? 0 : kWallWear;
  bool bounced = false;
  // Walls are indexed left, top, right, bottom, and a positive value means closed. The ball is set
  // exactly on the limit, which the strict comparison no longer counts as outside. A corner hit
  // wears two walls but plays one sound.
  if (ballX < kWallLeft && walls[0] > 0) {
    ballVelX = -ballVelX;
    ballX = kWallLeft;
    walls[0] -= wear;
    bounced = true;
  }
  if (ballY < kWallTop && walls[1] > 0) {
    ballVelY = -ballVelY;
    ballY = kWallTop;
    walls[1] -= wear;
    bounced = true;
  }
  if (ballX > kWallRight && walls[2] > 0) {
    ballVelX = -ballVelX;
    ballX = kWallRight;
    walls[2] -= wear;
    bounced = true;
  }
  if (ballY > kWallBottom && walls[3] > 0) {
    ballVelY = -ballVelY;
    ballY = kWallBottom;
    walls[3] -= wear;
    bounced = true;
  }
  if (bounced) playSound("data/open39.wav");

  // The frame goes on with the hit test even when the ball is lost.
  if (ballLost()) {
    game.state = Result;
    resultScene.step = ResultBallLost;
  }
}

// A slow ball outside an open wall is not lost yet, so the spring can still pull it back. At x =
// -70 it needs a horizontal velocity of -7 or less; if y is also -70, the vertical velocity must
// reach -7 too.
bool PlayField::ballLost() const {
  const bool beyondLeft = ballX < kLossLeft;
  const bool beyondTop = ballY < kLossTop;
  const bool beyondRight = ballX > kLossRight;
  const bool beyondBottom = ballY > kLossBottom;
  const bool outThroughOpenWall = (beyondLeft && walls[0] <= 0) || (beyondTop && walls[1] <= 0) ||
                                  (beyondRight && walls[2] <= 0) || (beyondBottom && walls[3] <= 0);
  // Every limit it is beyond, open or closed, needs the outward speed.
  const bool fastOutward = (!beyondLeft || ballVelX <= -kLossSpeed) &&
                           (!beyondTop || ballVelY <= -kLossSpeed) &&
                           (!beyondRight || ballVelX >= kLossSpeed) &&
                           (!beyondBottom || ballVelY >= kLossSpeed);
  return outThroughOpenWall && fastOutward;
}
