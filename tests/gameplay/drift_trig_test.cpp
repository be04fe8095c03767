// The maths library calls a play depends on give the same bits in every
// build. A target's drift direction is cos and sin of one of 360 angles; the
// Windows C library rounds sin differently from glibc's for some arguments,
// so a change of library, compiler flags or platform that moves one of these
// would replay recorded plays differently. Both builds run this table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/gameplay/arith.h"

namespace {

struct DriftRow {
  int angle;
  uint64_t cosBits, sinBits;
};

constexpr DriftRow kDrift[] = {
#include "drift_trig_table.inc"
};

uint64_t bitsOf(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(DriftTrig, CosAndSinOfEveryDriftAngleHaveTheRecordedBits) {
  ASSERT_EQ(std::size(kDrift), 360u);
  for (const DriftRow& row : kDrift) {
    // The radians exactly as a new target computes them (3.1415, not pi).
    const double radians = div32(mul32(row.angle, 3.1415), 180.0);
    EXPECT_EQ(bitsOf(std::cos(radians)), row.cosBits) << "cos at angle " << row.angle;
    EXPECT_EQ(bitsOf(std::sin(radians)), row.sinBits) << "sin at angle " << row.angle;
  }
}

TEST(DriftTrig, SquareRootsRoundToTheSameSinglePrecisionValues) {
  const struct {
    double in;
    uint64_t outBits;
  } cases[] = {
      {2.0, 0x3ff6a09e60000000ull},         {3.0, 0x3ffbb67ae0000000ull},
      {12345.678, 0x405bc71c60000000ull},  {1e-10, 0x3ee4f8b580000000ull},
      {0.0, 0x0000000000000000ull},         {5e-324, 0x0000000000000000ull},
      {1e300, 0x7ff0000000000000ull},       {0.5, 0x3fe6a09e60000000ull},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bitsOf(sqrt32(c.in)), c.outBits) << "sqrt32(" << c.in << ")";
}

}  // namespace
