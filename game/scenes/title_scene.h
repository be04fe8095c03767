// The title: menu, ranking view and replay keys.
#pragma once
#include <cstdint>
#include <string>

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

// A replay file the player asked to watch (the command line, a file dropped
// on the window), by a path that does not depend on the working folder.
// The title menu takes it as F1 takes the last play, whatever scene is
// running when it is asked; a newer request replaces one still waiting.
void requestReplayWatch(const std::string& path);
