// The six picture sheets of the game folder's data/.
#pragma once

#include "assets/picture.h"

#include <string>
#include <vector>

namespace datagen {

// The font families the sheets are drawn with, first choice first, found
// through the platform's font lookup (fonts-dejavu-core installs them).
const std::vector<std::string>& monoBoldFonts();
const std::vector<std::string>& sansBoldFonts();

Picture makeFontSheet();    // 512 x 512 glyph cells and fever digits
Picture makeCharaSheet();   // 64 x 64 target, highlight, ball
Picture makeBombSheet();    // 512 x 512 explosion frames
Picture makeLightSheet();   // 128 x 128 glow spot and wall glows
Picture makeCircleSheet();  // 256 x 256 giant ring
Picture makeLogoSheet();    // 640 x 480 logo strip, title, bottom band

}  // namespace datagen
