#include "game/shell/config.h"

#include <cstdio>
#include <cstring>

#include "platform/ini_file.h"

namespace {
constexpr const char* kSection = "CONFIG";
constexpr const char* kDefaultName = "!NO_NAME!";
// The name is read into a 20-byte buffer: at most 19 characters survive.
constexpr size_t kNameBuffer = 20;
}  // namespace

Config readConfig(const std::string& path) {
  Config c;
  auto readInt = [&](const char* key, int defaultValue) {
    return platform::readIniInt(path, kSection, key, defaultValue);
  };
  // Read in this order, each key falling back to its default when missing.
  c.width = readInt("Width", 640);
  c.height = readInt("Height", 480);
  c.fullScreen = readInt("FullScreen", 1);
  c.vsyncWait = readInt("VSYNC_WAIT", 1);
  c.d3dxSprite = readInt("D3DX_SPRITE", 0);
  c.drawLevel = readInt("DRAWLEVEL", 0);
  c.noBackDraw = readInt("NOBACKDRAW", 0);
  c.hardTl = readInt("HARD_TL", 0);
  c.fog = readInt("FOG", 1);
  c.bit = readInt("BIT", 0);
  c.fps = readInt("FPS", 0);
  c.sound = readInt("SOUND", 1);
  c.bgm = readInt("BGM", 1);
  c.name = platform::readIniString(path, kSection, "NAME", kDefaultName, kNameBuffer);
  return c;
}

bool useDefaultSizeWhenOutOfRange(Config& c) {
  auto inRange = [](int side) { return side >= 1 && side <= kMaxWindowSide; };
  if (inRange(c.width) && inRange(c.height)) return false;
  const Config defaults;
  std::fprintf(stderr,
               "config.ini: Width=%d Height=%d is no window size (each 1 to %d); "
               "the game uses %dx%d\n",
               c.width, c.height, kMaxWindowSide, defaults.width, defaults.height);
  c.width = defaults.width;
  c.height = defaults.height;
  return true;
}

bool isDefaultName(const std::string& name) {
  // Byte comparison of the first 20 bytes that stops at the terminating zero.
  return std::strncmp(name.c_str(), kDefaultName, kNameBuffer) == 0;
}
