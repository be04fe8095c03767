// The scrolling grid behind a play: the lines of its 20 x 18 cells for the
// level's pattern and colours at one scroll offset.
#pragma once

#include <cstdint>
#include <vector>

struct GridLine {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
  bool operator==(const GridLine&) const = default;
};

// Every cell's four lines, cell by cell: most lines appear many times.
void allGridLines(int level, int scrollOffset, std::vector<GridLine>& out);

// The same lines each drawn once, in the order of its last appearance in
// allGridLines. Opaque lines over each other show the colour of the one
// drawn last, so these draw the same picture as all of them.
void distinctGridLines(int level, int scrollOffset, std::vector<GridLine>& out);
