// The play field's start state, its per-frame update with the three field
// states, the input of a frame (live and recorded, or replayed) and the score.
#include "game/gameplay/play_field.h"

#include <algorithm>

#include "game/gameplay/arith.h"
#include "game/gameplay/play_sound.h"
#include "game/input/input.h"

namespace {
constexpr int kCountdownFrames = 94;
constexpr uint32_t kScoreWord = 1000000000u;
constexpr uint32_t kScoreCap = 100000000u;
}  // namespace

void PlayField::reset(int x, int y) {
  cursorX = x;
  cursorY = y;
  fieldState = Countdown;
  brakeHeld = 0;
  giantHeld = 0;
  frameIndex = 0;
  centreX = x + 8;
  centreY = y + 8;
  countdown = kCountdownFrames;
  countdownReset = kCountdownFrames;
  std::fill(std::begin(walls), std::end(walls), 1);
  scoreLow = 0;
  scoreHigh = 0;
  spring = 0.0;
  cursorDistance = 0.0;
  chain = 0;
  gauge = 0;
  opening = 1;
  feverEnding = 0;
  speed = 0;
  mode = 0;
  feverTimer = 0;
  feverChain = 0;
  bonusTimer = 0;
  popTimer = 0;
  bonus = 0;
  bestFeverChain = 0;
  giantTimer = 0;
  bigStock = 2;
  ballX = x + 8.0;
  ballY = y + 8.0;
  ballVelX = 0.0;
  ballVelY = 0.0;
  std::fill(std::begin(trailX), std::end(trailX), -100);
  std::fill(std::begin(trailY), std::end(trailY), -100);
  std::fill(std::begin(trailMode), std::end(trailMode), MODE_NORMAL);
}

void PlayField::update() {
  readInput();
  cursorX = std::clamp(cursorX, 0, 624);
  cursorY = std::clamp(cursorY, 0, 476);
  switch (fieldState) {
    case Countdown: stepCountdown(); break;
    case Active: stepActive(); break;
    case HitPause: stepHitPause(); break;
    default: break;
  }
  if (gauge < 0) gauge = 0;
}

void PlayField::readInput() {
  const bool inRecording = frameIndex >= 0 && frameIndex < kRecordFrames;
  if (replaying) {
    // Past the end of the recording there is no input (the play flow
    // returns to the title before that happens).
    if (inRecording) {
      cursorX += replay.recDx[frameIndex];
      cursorY += replay.recDy[frameIndex];
      const uint16_t buttons = replay.recButtons[frameIndex];
      brakeHeld = (buttons & 1) ? 1 : 0;
      giantHeld = (buttons & 2) ? 1 : 0;
    } else {
      brakeHeld = 0;
      giantHeld = 0;
    }
  } else {
    int16_t dx = 0, dy = 0;
    int16_t left = 0, right = 0;
    if (input) {
      dx = input->query(MOUSE_DX);
      dy = input->query(MOUSE_DY);
      left = input->query(MOUSE_LEFT) != 0 ? 1 : 0;
      right = input->query(MOUSE_RIGHT) != 0 ? 1 : 0;
    }
    // Movement goes in before the clamp, so a replay meets the same cursor.
    cursorX += dx;
    cursorY += dy;
    brakeHeld = left;
    giantHeld = right;
    if (inRecording) {
      replay.recDx[frameIndex] = dx;
      replay.recDy[frameIndex] = dy;
      replay.recButtons[frameIndex] = static_cast<uint16_t>(left + 2 * right);
    }
  }
  ++frameIndex;
}

void PlayField::stepCountdown() {
  if (countdown != 0) --countdown;
  if (countdown == 0) {
    if (opening) {
      playSound("data/arrow01.wav");
      opening = 0;
    }
    fieldState = Active;
    countdown = countdownReset;
  }
}

void PlayField::stepHitPause() {
  // The frame after a hit is skipped for the ball: a one-frame countdown.
  countdownReset = 1;
  countdown = 1;
  stepCountdown();
}

void PlayField::addScore(uint32_t points) {
  points = std::min(points, kScoreCap);
  scoreLow += points;
  if (scoreLow >= kScoreWord) {
    scoreLow -= kScoreWord;
    ++scoreHigh;
  }
}

