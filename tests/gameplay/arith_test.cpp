// The play's truncation to int: toward zero, NaN as 0, saturating at both
// ends of the int range, on the values at and next to every boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "game/gameplay/arith.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(PlayArithmetic, TruncIntTowardZeroSaturatingWithNaNAsZero) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    int32_t want;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.999, 0},
      {-0.999, 0},
      {1.5, 1},
      {-1.5, -1},
      {608.0, 608},
      {-10000.0, -10000},
      {2147483646.5, 2147483646},
      {2147483647.0, kMax},
      {2147483647.75, kMax},
      {std::nextafter(2147483648.0, 0.0), kMax},
      {2147483648.0, kMax},
      {1e300, kMax},
      {inf, kMax},
      {-2147483647.5, -2147483647},
      {-2147483648.0, kMin},
      {-2147483648.75, kMin},
      {std::nextafter(-2147483649.0, 0.0), kMin},
      {-2147483649.0, kMin},
      {-1e300, kMin},
      {-inf, kMin},
      {std::nan(""), 0},
      {-std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(truncInt(c.v), c.want) << c.v;
}

}  // namespace
