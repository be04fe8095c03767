// The display keeps pacing the game only while its presents keep to 1/60 s.
#include "platform/common/present_pacing.h"

#include <gtest/gtest.h>

namespace {

// Feeds presents `gap` ms apart from `start`; the time after the last one.
double feed(platform::PresentPacing& p, double start, double gap, int presents) {
  double t = start;
  for (int i = 0; i < presents; ++i, t += gap) p.notePresent(t);
  return t;
}

TEST(PresentPacing, SteadySixtyHzKeepsPacingAndSlowPresentsLoseIt) {
  struct Case {
    const char* what;
    double gap;
    bool paces;
  };
  const Case cases[] = {
      {"60 Hz", 1000.0 / 60, true},
      {"59.94 Hz", 1000.0 / 59.94, true},
      {"a compositor blocking 20 ms (43 a second)", 23.3, false},
      {"75 Hz", 1000.0 / 75, false},
      {"30 Hz", 1000.0 / 30, false},
  };
  for (const Case& c : cases) {
    platform::PresentPacing p;
    feed(p, 0, c.gap, 120);
    EXPECT_EQ(p.paces(), c.paces) << c.what;
  }
}

TEST(PresentPacing, LostWithinHalfASecondAndNeverTakenBack) {
  platform::PresentPacing p;
  double t = feed(p, 0, 1000.0 / 60, 300);
  ASSERT_TRUE(p.paces());
  // The compositor starts blocking: lost within 30 presents.
  int presents = 0;
  while (p.paces() && presents < 30) {
    p.notePresent(t += 23.3);
    ++presents;
  }
  EXPECT_FALSE(p.paces());
  EXPECT_LE(presents, 30);
  // Once the timer paces, it keeps doing so.
  feed(p, t, 1000.0 / 60, 100);
  EXPECT_FALSE(p.paces());
}

TEST(PresentPacing, HiccupsAndPausesAreNotTheDisplaysDoing) {
  platform::PresentPacing p;
  double t = 0;
  for (int i = 0; i < 300; ++i) {
    // A late frame now and then (one in five, 35 ms).
    p.notePresent(t);
    t += i % 5 == 0 ? 35.0 : 1000.0 / 60;
  }
  EXPECT_TRUE(p.paces());
  // A box over the game for two seconds, then 60 Hz again.
  t += 2000;
  feed(p, t, 1000.0 / 60, 100);
  EXPECT_TRUE(p.paces());
}

}  // namespace
