// The scene after a play: ending, GAME OVER, save, ranking, back to title.
#pragma once
#include <cstdint>

enum ResultStep {
  ResultGameOver = 1,
  ResultLeave = 2,
  ResultToTitle = 3,
  ResultBallLost = 5,
  ResultOverheat = 6,
  ResultTimeUp = 7,
  ResultRanking = 10,
};

struct ResultScene {
  int32_t step = 0;
  int32_t effectFrames = 0;
  int32_t newRow = -1;
  uint8_t skipTable = 0;
  uint8_t bestPlayUnsaved = 0;  // a new first place whose replay was not written
};

extern ResultScene resultScene;
