#include "game/shell/frame_timer.h"
#include "platform/headless/backend.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/clock.h"

namespace {

class FrameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::useHeadless();
    platform::headlessClock().set(0.0);
  }
  platform::HeadlessClock& clock = platform::headlessClock();
  FrameTimer timer{nullptr};
};

TEST_F(FrameTimerTest, GeneratorKnownAnswers) {
  struct Case {
    bool seeded;
    int32_t seed;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {false, 0, {0, 32043, 27047, 29353, 8722}},
      {true, 151, {21678, 31354, 14715}},
      {true, 0, {0, 32043, 27047}},
  };
  for (const Case& c : cases) {
    FrameTimer t(nullptr);
    if (c.seeded) t.setSeed(c.seed);
    std::vector<int> got;
    for (size_t i = 0; i < c.expected.size(); ++i) got.push_back(t.nextRandom());
    EXPECT_EQ(got, c.expected) << "seed " << c.seed;
  }
}

TEST_F(FrameTimerTest, ConstructionSetsOwnerWindowAndZeroState) {
  int window = 0;
  FrameTimer t(&window);
  EXPECT_EQ(ownerWindow, &window);
  EXPECT_EQ(t.randomState, 0);
}

TEST_F(FrameTimerTest, SameSeedRepeatsTheSequenceAndStaysInRange) {
  FrameTimer a(nullptr), b(nullptr);
  a.setSeed(32766);
  b.setSeed(32766);
  for (int i = 0; i < 10000; ++i) {
    int r = a.nextRandom();
    ASSERT_EQ(r, b.nextRandom());
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST_F(FrameTimerTest, SleepWithNegativeOrZeroReturnsAtOnce) {
  timer.sleepMs(-5);
  timer.sleepMs(0);
  EXPECT_EQ(clock.totalSlept, 0);
  timer.sleepMs(7);
  EXPECT_EQ(clock.totalSlept, 7);
}

TEST_F(FrameTimerTest, PacingAveragesOneSixtiethOfASecond) {
  clock.set(5000.0);
  timer.restartPacing(60);
  const int frames = 6000;
  for (int i = 0; i < frames; ++i) timer.paceFrame(60);
  // The schedule is absolute: the fractions of 1000/60 ms add up.
  double average = (clock.now - 5000.0) / frames;
  EXPECT_NEAR(average, 1000.0 / 60.0, 0.01);
  EXPECT_NEAR(clock.now - 5000.0, 100000.0, 17.0);
}

TEST_F(FrameTimerTest, CatchesUpAfterAStallWithoutWaiting) {
  timer.restartPacing(60);
  for (int i = 0; i < 60; ++i) timer.paceFrame(60);
  const double before = clock.now;
  clock.advance(100.0);  // one frame took 100 ms longer
  const int64_t sleptBefore = clock.totalSlept;
  // The lost 100 ms are six frames: those run at once.
  for (int i = 0; i < 6; ++i) timer.paceFrame(60);
  EXPECT_EQ(clock.totalSlept, sleptBefore);
  for (int i = 0; i < 60; ++i) timer.paceFrame(60);
  EXPECT_GT(clock.totalSlept, sleptBefore);
  // Back on the old schedule: 126 frames after the start of the stall's second.
  EXPECT_NEAR(clock.now - before, 100.0 + 66 * 1000.0 / 60.0 - 100.0, 2.0);
}

TEST_F(FrameTimerTest, RestartPacingMovesTheScheduleToNow) {
  timer.restartPacing(60);
  clock.advance(500.0);
  timer.restartPacing(60);
  const double start = clock.now;
  timer.paceFrame(60);
  // The first frame is due 1000/60 ms after the restart, rounded down.
  EXPECT_EQ(clock.now - start, 16.0);
}

TEST_F(FrameTimerTest, PacingStartedNowShowsTheFirstFrameAtOnceThenKeepsTheSteps) {
  clock.set(2000.0);
  timer.startPacingNow();
  timer.paceFrame(60);
  EXPECT_EQ(clock.now, 2000.0);
  EXPECT_EQ(clock.totalSlept, 0);
  // Frame n after the first is due n steps of 1000/60 ms after the start
  // (the steps added up as the schedule adds them), in the whole
  // milliseconds the clock counts.
  double due = 0.0;
  for (int n = 1; n <= 120; ++n) {
    due += 1000.0 / 60.0;
    timer.paceFrame(60);
    ASSERT_EQ(clock.now, 2000.0 + double(int(due))) << "frame " << n;
  }
}

TEST_F(FrameTimerTest, PacingSurvivesTheClockWrap) {
  clock.set(4294967296.0 - 50.0);
  timer.restartPacing(60);
  for (int i = 0; i < 10; ++i) timer.paceFrame(60);
  EXPECT_NEAR(clock.totalSlept, 10 * 1000.0 / 60.0, 2.0);
}

}  // namespace
