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
  // What the save step could not write, told on the result's screens.
  uint8_t rankingUnsaved = 0;   // the ranking shows the table as it was
  uint8_t lastPlayUnsaved = 0;  // F1 still plays the play before
  uint8_t bestPlayUnsaved = 0;  // a new first place: F2 still plays an older one
};

extern ResultScene resultScene;
