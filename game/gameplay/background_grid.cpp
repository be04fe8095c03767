/*
 * Builds the line list of a 640 x 480 background from cells 64 pixels apart. allGridLines picks
 * colours and pattern from the level and collects four lines per cell from cellLines;
 * distinctGridLines runs it into a scratch list and filters out the repeats through a hash table.
 * Both clear the caller's list before filling it.
 */
#include "game/gameplay/background_grid.h"

#include <algorithm>

namespace {

// The four lines of background cell (X, Y) for the pattern level % 5.
void cellLines(int pattern, int X, int Y, int s, uint32_t c, uint32_t d, GridLine out[4]) {
  // Lines in colour c depend on X alone and those in d on Y alone, so a whole column or row of
  // cells yields the same line: 1440 lines hold at most 76 different ones.
  switch (pattern) {
    case 1:
      out[0] = {X + s, 0, X + s, 480, c};
      out[1] = {0, Y + s, 640, Y + s, d};
      out[2] = {X + 2 * s, 0, X + 2 * s + 64, 480, c};
      out[3] = {0, Y + 2 * s, 640, Y + 2 * s + 64, d};
      break;
    case 2:
      out[0] = {X - s, 0, X - s, 480, c};
      out[1] = {0, Y + s, 640, Y + s, d};
      out[2] = {X - 2 * s, 0, X - 2 * s + 64, 480, c};
      out[3] = {0, Y + 2 * s, 640, Y + 2 * s + 64, d};
      break;
    case 3:
      out[0] = {X - s, 0, X - s, 480, c};
      out[1] = {0, Y - s - 64, 640, Y - s, d};
      out[2] = {X + s, 0, X + s, 480, c};
      out[3] = {0, Y + s, 640, Y + s + 64, d};
      break;
    case 4:
      // One end moves twice as fast as the other until it reaches 128, then waits there: s = 40
      // gives X + 80 and X + 40, s = 80 gives X + 128 and X + 80.
      if (s < 64) {
        out[0] = {X + 2 * s, 0, X + s, 480, c};
        out[1] = {0, Y + 2 * s, 640, Y + s, d};
      } else {
        out[0] = {X + 128, 0, X + s, 480, c};
        out[1] = {0, Y + 128, 640, Y + s, d};
      }
      out[2] = {X + 2 * s, 0, X + 2 * s + 64, 480, c};
      out[3] = {0, Y + 2 * s, 640, Y + 2 * s + 64, d};
      break;
    default:  // 0
      out[0] = {X - s, 0, X - s, 480, c};
      out[1] = {0, Y - s - 64, 640, Y - s, d};
      if (s < 64) {
        out[2] = {X + 2 * s, 0, X + s, 480, c};
        out[3] = {0, Y + 2 * s, 640, Y + s + 64, d};
      } else {
        out[2] = {X + 128, 0, X + s, 480, c};
        out[3] = {0, Y + 128, 640, Y + s + 64, d};
      }
      break;
  }
}

uint32_t hashOf(const GridLine& l) {
  uint32_t h = 2166136261u;
  for (uint32_t v : {uint32_t(l.x1), uint32_t(l.y1), uint32_t(l.x2), uint32_t(l.y2), l.colour})
    h = (h ^ v) * 16777619u;
  return h ^ (h >> 15);
}

}  // namespace

void allGridLines(int level, int s, std::vector<GridLine>& out) {
  uint32_t c = 0xFF202020, d = 0xFF404040;
  if (level / 5 == 0) {
    c = 0xFF002040;
    d = 0xFF004020;
  } else if (level / 5 == 1) {
    c = 0xFF200040;
    d = 0xFF400020;
  }
  // The remainder of a negative level is negative in C++; adding 5 brings it into 0 to 4, so -1
  // gives pattern 4.
  const int pattern = ((level % 5) + 5) % 5;
  out.clear();
  for (int i = -6; i <= 13; ++i) {
    for (int j = -6; j <= 11; ++j) {
      GridLine cell[4];
      cellLines(pattern, 64 * i, 64 * j, s, c, d, cell);
      out.insert(out.end(), cell, cell + 4);
    }
  }
}

void distinctGridLines(int level, int s, std::vector<GridLine>& out) {
  // Drawn every frame: a flat table of the lines met so far (from the last
  // one back), kept between calls so no frame allocates.
  thread_local std::vector<GridLine> all;
  thread_local std::vector<int> slots;
  allGridLines(level, s, all);
  size_t size = 16;
  while (size < 2 * all.size()) size *= 2;
  // For 1440 lines the size is 4096. At least half the slots stay empty, which ends every probe,
  // and a power of two lets the mask below replace a modulo.
  slots.assign(size, -1);
  out.clear();
  // Walking backwards makes the first copy met the last one drawn; the reverse at the end restores
  // drawing order.
  for (size_t i = all.size(); i-- > 0;) {
    size_t slot = hashOf(all[i]) & (size - 1);
    while (slots[slot] >= 0 && !(all[size_t(slots[slot])] == all[i])) slot = (slot + 1) & (size - 1);
    if (slots[slot] >= 0) continue;
    slots[slot] = int(i);
    out.push_back(all[i]);
  }
  std::reverse(out.begin(), out.end());
}
