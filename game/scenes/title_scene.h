// The title: menu, ranking view and replay keys.
#pragma once
#include <cstdint>

enum TitleStep {
  TitleFadeIn = 0,
  TitleMenu = 1,
  TitleFadeOut = 2,
  TitleStart = 3,
  TitleRanking = 5,
};

struct TitleScene {
  int32_t step = TitleFadeIn;
  uint8_t showTable = 0;
};

extern TitleScene titleScene;
