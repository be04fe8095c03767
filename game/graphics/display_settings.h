// The display values read from config.ini and handed to Graphics::init.
#pragma once
#include <cstdint>

struct DisplaySettings {
  int32_t fullScreen = 1;
  int32_t width = 640;
  int32_t height = 480;
  int32_t bit32 = 0;
  int32_t savedRefreshRate = 0;
  int32_t vsyncWait = 1;
  int32_t drawEveryOtherFrame = 0;
  int32_t hardTl = 0;
  int32_t fog = 1;
  int32_t useD3dxSprite = 0;
  int32_t noBackDraw = 0;
};
