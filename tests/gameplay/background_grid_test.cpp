// The grid's distinct lines against the plain rule they stand for: every
// line of every cell, each kept at its last appearance, in that order.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "game/gameplay/background_grid.h"

namespace {

std::vector<GridLine> lastOfEach(const std::vector<GridLine>& all) {
  std::set<std::array<int64_t, 5>> seen;
  std::vector<GridLine> kept;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (seen.insert({it->x1, it->y1, it->x2, it->y2, it->colour}).second) kept.insert(kept.begin(), *it);
  return kept;
}

TEST(BackgroundGrid, DistinctLinesAreTheLastOfEachInOrderForEveryPatternAndOffset) {
  std::vector<GridLine> all, distinct;
  // Five patterns in each of the three colour sets, and levels past them;
  // every scroll offset, including those where one cell's line falls on
  // another's.
  for (int level : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 23}) {
    for (int s = 0; s <= 128; ++s) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", offset " << s);
      allGridLines(level, s, all);
      ASSERT_EQ(all.size(), 20u * 18u * 4u);
      distinctGridLines(level, s, distinct);
      const std::vector<GridLine> want = lastOfEach(all);
      ASSERT_EQ(distinct.size(), want.size());
      EXPECT_TRUE(distinct == want);
    }
  }
}

}  // namespace
