/*
 * Plays a headless game one runFrame at a time and checks what a frame does to fades, the screen
 * shake, the frame rate fallback and the exit. The tests write to the global game object, run
 * frames, then read back its fields and the counters of the frame timer and the clock. Since that
 * state is global, a test that starts a game must also stop it. The shake offsets are checked
 * without a game, from plain numbers.
 */
#include <gtest/gtest.h>

#include "game/graphics/graphics.h"
#include "headless_game.h"
#include "platform/headless/clock.h"
#include "platform/headless/keyboard.h"

namespace {

// Hands each test a game with no fade left over: setFade during a running fade keeps that fade's
// alpha, which would shift the frame counts.
class GameFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void start(DisplaySettings settings = [] {
    DisplaySettings s;
    s.fullScreen = 0;
    return s;
  }()) {
    startHeadlessGame(settings);
    // Let the fade in that start-up began run out.
    for (int i = 0; i < 16; ++i) runFrame();
    ASSERT_FALSE(game.fadeActive);
  }
  void TearDown() override { stopHeadlessGame(); }

  int framesUntilFadeEnds() {
    int frames = 0;
    // The cap turns a fade that never ends into a wrong count of 1000 instead of a hang.
    while (game.fadeActive && frames < 1000) {
      EXPECT_EQ(runFrame(), 0);
      ++frames;
    }
    return frames;
  }
};

TEST_F(GameFrameTest, FadesShowEveryAlphaUpToTheLastThatDoesNotPassTheEnd) {
  struct Case {
    int from, to, step, frames;
  };
  // 255, 239, ..., 15; 0, 4, ..., 252; 253, 254, 255; 0..64 by 1.
  const Case cases[] = {{255, 0, -16, 16}, {0, 255, 4, 64}, {253, 255, 1, 3}, {0, 64, 1, 65},
                        {255, 0, -255, 2}};
  for (const Case& c : cases) {
    game.setFade(c.from, c.to, c.step, 0, 0, 0);
    EXPECT_EQ(framesUntilFadeEnds(), c.frames) << c.from << " " << c.to << " " << c.step;
  }
}

// The fields first get values that differ from the arguments, so even a partial write by setFade
// would show.
TEST_F(GameFrameTest, AStepOfZeroChangesNothing) {
  game.fadeFrom = 7;
  game.fadeStep = 5;
  game.fadeRed = 9;
  game.setFade(10, 20, 0, 1, 2, 3);
  EXPECT_FALSE(game.fadeActive);
  EXPECT_EQ(game.fadeFrom, 7);
  EXPECT_EQ(game.fadeStep, 5);
  EXPECT_EQ(game.fadeRed, 9);
}

TEST_F(GameFrameTest, ANewFadeGoesOnFromTheRunningAlpha) {
  game.setFade(255, 0, -16, 0, 0, 0);
  for (int i = 0; i < 4; ++i) runFrame();  // 255, 239, 223, 207 shown; 191 next
  game.setFade(0, 0, -64, 255, 255, 255);
  // 191, 127, 63, then below 0; a restart from 0 would end at once.
  EXPECT_EQ(framesUntilFadeEnds(), 3);
  EXPECT_EQ(game.fadeRed, 255);
}

TEST(GameFrameDrawLevelTest, FadesRunOnFramesThatAreNotDrawn) {
  DisplaySettings s;
  s.fullScreen = 0;
  s.drawEveryOtherFrame = 1;
  startHeadlessGame(s);
  for (int i = 0; i < 16; ++i) runFrame();
  game.setFade(255, 0, -16, 0, 0, 0);
  int frames = 0;
  while (game.fadeActive && frames < 100) {
    runFrame();
    ++frames;
  }
  // The fade takes its 16 frames all the same.
  EXPECT_EQ(frames, 16);
  stopHeadlessGame();
}

TEST(ShakeTest, OffsetsForAmplitudesOneTwoThree) {
  struct Case {
    int shake;
    int minDx, maxDx;
  };
  const Case cases[] = {{1, 0, 0}, {2, -1, 0}, {3, -1, 1}};
  for (const Case& c : cases) {
    // Both start outside the expected offsets, so the first result replaces them. The loop takes
    // every value from 0 to 32767, so they end as true bounds, not as a sample.
    int seenMin = 100, seenMax = -100;
    for (int random = 0; random <= 32767; ++random) {
      for (int stateFrame : {0, 1, 2, 7}) {
        Rect r = shakenDestination(c.shake, stateFrame, random, 800, 600);
        // Downwards on odd frames, upwards on even ones, by the amplitude.
        ASSERT_EQ(r.top, stateFrame % 2 ? c.shake : -c.shake);
        ASSERT_EQ(r.right - r.left, 800);
        ASSERT_EQ(r.bottom - r.top, 600);
        seenMin = std::min(seenMin, r.left);
        seenMax = std::max(seenMax, r.left);
      }
    }
    EXPECT_EQ(seenMin, c.minDx) << c.shake;
    EXPECT_EQ(seenMax, c.maxDx) << c.shake;
  }
  Rect still = shakenDestination(0, 3, 12345, 640, 480);
  EXPECT_EQ(still.left, 0);
  EXPECT_EQ(still.top, 0);
  EXPECT_EQ(still.right, 640);
  EXPECT_EQ(still.bottom, 480);
}

// A draw here is a random number taken: amplitude 3 takes one in each of 3 frames, and the next
// frame takes none.
TEST_F(GameFrameTest, AShakeLastsItsAmplitudeInFramesWithOneDrawEach) {
  game.shake = 3;
  for (int expected : {2, 1, 0}) {
    uint64_t calls = frameTimer->randomCalls;
    runFrame();
    EXPECT_EQ(frameTimer->randomCalls - calls, 1u);
    EXPECT_EQ(game.shake, expected);
  }
  uint64_t calls = frameTimer->randomCalls;
  runFrame();
  EXPECT_EQ(frameTimer->randomCalls, calls);
}

// Whole seconds of the clock run at 30 or 60 frames a second, each ended by
// the frame that crosses into the next second, so each is counted as run.
class FrameRateGuardTest : public GameFrameTest {
 protected:
  // The first of the two seconds may begin part way through; the second is whole, so measuredFps
  // then rests on a full second.
  void SetUp() override {
    GameFrameTest::SetUp();
    seconds(2, 60);
    ASSERT_GE(game.measuredFps, 57);
  }
  static uint32_t clockMs() { return platform::headlessClock().milliseconds(); }
  static void seconds(int count, int fps) {
    for (int i = 0; i < count; ++i) {
      // Integer division: at 1999 ms this is 1, and the frame that brings the clock to 2000 or
      // beyond ends the loop.
      uint32_t second = clockMs() / 1000;
      while (clockMs() / 1000 == second) runFrame(1000.0 / fps);
    }
  }
};

TEST_F(FrameRateGuardTest, SlowSecondsSwitchTheBackgroundOffThenWarn) {
  for (int s = 1; s <= 16; ++s) {
    seconds(1, 30);
    EXPECT_LT(game.measuredFps, 57);
    EXPECT_EQ(graphics->settings.noBackDraw != 0, s >= 13) << "second " << s;
    EXPECT_EQ(game.slowWarning, s >= 16) << "second " << s;
  }
  // A full-speed second resets the count but switches neither back.
  seconds(1, 60);
  EXPECT_GE(game.measuredFps, 57);
  EXPECT_NE(graphics->settings.noBackDraw, 0);
  EXPECT_TRUE(game.slowWarning);
}

// Only an unbroken run counts: 25 slow seconds pass in all, but the longest run is 13, enough for
// noBackDraw and short of the 16 that slowWarning needs.
TEST_F(FrameRateGuardTest, AFullSpeedSecondRestartsTheCount) {
  seconds(12, 30);
  seconds(1, 60);
  seconds(12, 30);
  EXPECT_EQ(graphics->settings.noBackDraw, 0);
  seconds(1, 30);
  EXPECT_NE(graphics->settings.noBackDraw, 0);
  EXPECT_FALSE(game.slowWarning);
}

TEST_F(GameFrameTest, EscapeEndsTheFrameBeforeAnythingElse) {
  platform::headlessKeyboard().tap(platform::Key::Escape);
  int64_t slept = platform::headlessClock().totalSlept;
  EXPECT_EQ(runFrame(), 1);
  EXPECT_EQ(game.state, Quit);
  // No pacing wait, so nothing after the update ran.
  EXPECT_EQ(platform::headlessClock().totalSlept, slept);
}

// Such a state gives the same result as quitting, 1. The list mixes small numbers, one far above
// them and a negative one.
TEST_F(GameFrameTest, UnknownStatesEndTheProgram) {
  for (int state : {2, 3, 6, 9, 11, 99, -1}) {
    game.state = state;
    EXPECT_EQ(runFrame(), 1) << state;
  }
}

}  // namespace
