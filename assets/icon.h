// The game's icon for the desktop entry and the game window.
#pragma once

#include "assets/picture.h"

namespace datagen {

// The icon as a size x size picture with a clear background around its
// rounded corners.
Picture makeIcon(int size);

// The sizes the desktop is given, written as data/tomvela-SIZE.png.
constexpr int kIconSizes[] = {48, 128, 256};

}  // namespace datagen
