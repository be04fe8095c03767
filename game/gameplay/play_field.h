// The record of the current play: cursor, ball, walls, score, fever, and the
// input recording that a replay file copies.
#pragma once
#include <cstddef>
#include <cstdint>

enum FieldState { Countdown = 0, Active = 1, HitPause = 2 };
enum BallMode { MODE_NORMAL = 1, MODE_FEVER = 3 };

constexpr int kRecordFrames = 25200;
constexpr int kTrailLength = 50;

// The input recording and its trailer: the replay file, byte for byte.
struct ReplayBlock {
  int16_t recDx[kRecordFrames];
  int16_t recDy[kRecordFrames];
  uint16_t recButtons[kRecordFrames];
  char replayDate[32];
  uint32_t replayScoreLow;
  int32_t replaySeed;
  int32_t replayReserved;
};
constexpr size_t kReplayFileSize = 151244;

class PlayField {
 public:
  void reset(int cursorX, int cursorY);
  void update();
  void readInput();
  void stepCountdown();
  void stepActive();
  void stepHitPause();
  void addScore(uint32_t points);
  void draw();
  void drawWall(int x1, int y1, int x2, int y2);

  // The two halves of an active frame: the ball (ball.cpp), then hits,
  // freeze, fever bomb, placement and the fever clock (hits.cpp).
  void stepBall();
  void stepHits();
  // True when the ball has left through an open wall and still flies outward.
  bool ballLost() const;

  int32_t cursorX = 320, cursorY = 240;
  int32_t fieldState = Countdown;
  int16_t brakeHeld = 0;
  int16_t giantHeld = 0;
  uint8_t replaying = 0;
  int32_t frameIndex = 0;
  int32_t centreX = 328, centreY = 248;
  int32_t countdown = 94;
  int32_t countdownReset = 94;
  int32_t walls[4] = {1, 1, 1, 1};
  uint32_t scoreLow = 0;
  uint32_t scoreHigh = 0;
  double spring = 0.0;
  double cursorDistance = 0.0;
  int32_t chain = 0;
  int32_t gauge = 0;
  uint8_t opening = 1;
  uint8_t feverEnding = 0;
  int32_t speed = 0;
  int32_t mode = 0;
  int32_t feverTimer = 0;
  int32_t feverChain = 0;
  int32_t bonusTimer = 0;
  int32_t popTimer = 0;
  int32_t bonus = 0;
  int32_t bestFeverChain = 0;
  int32_t giantTimer = 0;
  int32_t bigStock = 2;
  double ballX = 328.0, ballY = 248.0;
  double ballVelX = 0.0, ballVelY = 0.0;
  int32_t trailX[kTrailLength];
  int32_t trailY[kTrailLength];
  int32_t trailMode[kTrailLength];
  ReplayBlock replay;
};

extern PlayField playField;

// The hit test's reach: true when the distance from the ball to the target's
// centre (its position + 8), rounded as the play rounds, is below reach.
bool inHitReach(double ballX, double ballY, int32_t targetX, int32_t targetY, int reach);
