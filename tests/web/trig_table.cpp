// The cosines, sines and square roots a play takes, printed exactly (hex
// floats), so the web build's can be compared with the Linux build's: the
// targets' drift directions for every angle, the title picture's sway, and
// a spread of square roots.
#include <cstdio>

#include "game/gameplay/angle_table.h"
#include "game/gameplay/arith.h"

int main() {
  for (int angle = 0; angle < 360; ++angle) {
    const AngleValues d = driftDirection(angle);
    std::printf("drift %d %a %a\n", angle, d.cos, d.sin);
  }
  for (int angle = 0; angle <= 360; ++angle) std::printf("sway %d %a\n", angle, titleSway(angle));
  for (int i = 0; i < 1000; ++i) {
    const double v = i * 0.731 + i * i * 0.0137;
    std::printf("sqrt %a %a\n", v, sqrt32(v));
  }
  return 0;
}
