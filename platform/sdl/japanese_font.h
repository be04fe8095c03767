// Where the Japanese system font is: each platform has its own way to find
// it (fontconfig on Linux, the Fonts folder on Windows); the SDL font code
// renders whatever file it names.
#pragma once
#include <string>

namespace platform {

struct FontFace {
  std::string file;  // UTF-8; empty when there is none
  int face = 0;      // the face's index inside a TrueType collection
};

// A font of family, or one the system offers in its place, that covers
// Japanese.
FontFace findJapaneseFont(const std::string& family);

}  // namespace platform
