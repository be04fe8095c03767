// Where the Japanese system font is on this machine.
#pragma once
#include <string>

namespace platform::win32 {

struct FontFile {
  std::string path;  // UTF-8; empty when there is none
  int face = 0;      // the face's index inside a TrueType collection
};

FontFile findJapaneseFont();

}  // namespace platform::win32
