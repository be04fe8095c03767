// The cosines and sines the game takes, as fixed tables: every platform's
// maths library rounds some of them differently in their last bit, and a
// play must run the same everywhere. The values are those of
// std::cos and std::sin on Linux (glibc) for the arguments named.
#pragma once

struct AngleValues {
  double cos, sin;
};

// A target's drift for a whole angle of 0..359 degrees: the cosine and sine of
// div32(mul32(angle, 3.1415), 180.0), 3.1415 and single-precision steps
// included.
AngleValues driftDirection(int angle);

// The title picture's sway for a whole angle of 0..360 degrees: the sine of
// angle * 3.1415 / 180 in double precision.
double titleSway(int angle);
