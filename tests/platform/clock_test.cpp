/*
 * Checks the hand-driven headless clock and the real system clock, with exact numbers for the
 * first and only bounds for the second, whose sleeps may run long.
 */
#include "platform/headless/clock.h"

#include <gtest/gtest.h>


namespace {

// The unsigned subtraction wraps as the count does, so 10 - 4294967290 gives 16 modulo 2^32.
TEST(HeadlessClock, CountWrapsAt32BitsAndDifferencesStayRight) {
  platform::HeadlessClock c;
  c.set(4294967290.0);
  uint32_t before = c.milliseconds();
  c.advance(16.5);
  uint32_t after = c.milliseconds();
  EXPECT_EQ(after, 10u);  // 4294967306 wrapped
  EXPECT_EQ(after - before, 16u);
}

TEST(HeadlessClock, SleepAdvancesTimeAndCountsOnlyPositiveLengths) {
  platform::HeadlessClock c;
  c.sleep(5);
  c.sleep(0);
  c.sleep(-3);
  EXPECT_EQ(c.milliseconds(), 5u);
  EXPECT_EQ(c.totalSlept, 5);
  EXPECT_EQ(c.sleepCalls, 3);
}

TEST(SystemClock, SleepLastsAtLeastItsLength) {
  platform::Clock& c = platform::clock();
  ASSERT_NE(&c, &platform::headlessClock());
  uint32_t start = c.milliseconds();
  c.sleep(20);
  EXPECT_GE(static_cast<uint32_t>(c.milliseconds() - start), 20u);
}

// The moment is base plus offset, here 116.7: from 110 there are 6.7 ms left and 6 are slept, from
// 116 only 0.7 are left and no sleep is counted.
TEST(HeadlessClock, SleepUntilSleepsTheWholeMillisecondsLeft) {
  struct Case {
    double start, offset;
    int64_t slept;
    int calls;
  } cases[] = {{100.0, 16.7, 16, 1}, {110.0, 16.7, 6, 1}, {116.0, 16.7, 0, 0},
               {117.0, 16.7, 0, 0}, {90.0, 0.5, 0, 0}};
  for (const Case& k : cases) {
    platform::HeadlessClock c;
    c.set(k.start);
    c.sleepUntil(100, k.offset);
    EXPECT_EQ(c.totalSlept, k.slept) << k.start;
    EXPECT_EQ(c.sleepCalls, k.calls) << k.start;
  }
}

// The moment is never missed early, across a wrap of the count too.
TEST(SystemClock, SleepUntilEndsNoEarlierThanTheMoment) {
  platform::Clock& c = platform::clock();
  const uint32_t base = c.milliseconds();
  c.sleepUntil(base, 12.5);
  EXPECT_GE(static_cast<uint32_t>(c.milliseconds() - base), 12u);
  const uint32_t later = c.milliseconds();
  // A difference that wrapped and was taken for time left would sleep for weeks; the bound of 1000
  // ms below catches that.
  c.sleepUntil(later - 50, 10.0);  // long past
  c.sleepUntil(later + 5, -10.0);  // before the base
  EXPECT_LT(static_cast<uint32_t>(c.milliseconds() - later), 1000u);
}

}  // namespace
