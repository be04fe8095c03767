// The game's angle tables: a target's drift direction has the recorded bits
// of every angle on any platform, whatever its maths library rounds, and the
// title's sway is what glibc's std::sin gives, the values the game ran on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/gameplay/angle_table.h"
#include "game/gameplay/arith.h"

namespace {

struct DriftRow {
  int angle;
  uint64_t cosBits, sinBits;
};

constexpr DriftRow kRecorded[] = {
#include "drift_trig_table.inc"
};

uint64_t bitsOf(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(AngleTable, EveryDriftDirectionHasTheRecordedBits) {
  ASSERT_EQ(std::size(kRecorded), 360u);
  for (const DriftRow& row : kRecorded) {
    EXPECT_EQ(bitsOf(driftDirection(row.angle).cos), row.cosBits) << "cos at " << row.angle;
    EXPECT_EQ(bitsOf(driftDirection(row.angle).sin), row.sinBits) << "sin at " << row.angle;
  }
}

#ifdef __GLIBC__
TEST(AngleTable, TitleSwayIsGlibcsSine) {
  for (int angle = 0; angle <= 360; ++angle) {
    const float titleAngle = float(angle);
    EXPECT_EQ(titleSway(angle), std::sin(titleAngle * 3.1415 / 180)) << angle;
  }
}
#endif

TEST(AngleTable, AnglesOutsideTheTablesAreComputed) {
  for (int angle : {-90, 360, 725}) {
    const double radians = div32(mul32(angle, 3.1415), 180.0);
    EXPECT_EQ(driftDirection(angle).sin, std::sin(radians)) << angle;
  }
  EXPECT_EQ(titleSway(-30), std::sin(-30 * 3.1415 / 180));
}

}  // namespace
