// The settings of section "CONFIG" of config.ini, read once at start-up.
#pragma once
#include <string>

struct Config {
  int width = 640;
  int height = 480;
  int fullScreen = 1;
  int vsyncWait = 1;
  int d3dxSprite = 0;
  int drawLevel = 0;
  int noBackDraw = 0;
  int hardTl = 0;
  int fog = 1;
  int bit = 0;
  int fps = 0;
  int sound = 1;
  int bgm = 1;
  std::string name = "!NO_NAME!";
};

// Reads every key in order from the file at path; missing keys keep defaults.
Config readConfig(const std::string& path);
// The largest window side a display takes.
constexpr int kMaxWindowSide = 16384;
// A Width or Height below 1 (also what a word that is not a number reads as)
// or above kMaxWindowSide would give a window the player cannot use, one that
// still takes the mouse: both then take the default 640 x 480, and standard
// error says so. True when it did.
bool useDefaultSizeWhenOutOfRange(Config& config);
// True when the name is the unregistered default (first 20 bytes compared).
bool isDefaultName(const std::string& name);
