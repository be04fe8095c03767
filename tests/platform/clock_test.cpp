#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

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

}  // namespace
