// One PNG for looking at the art at a glance: every sheet, and below them
// three screens put together from the sheets the way the game draws them.
#pragma once

#include "assets/picture.h"

#include <string>
#include <vector>

namespace datagen {

struct Sheet {
  std::string file;
  Picture picture;
};

// `sheets` in the order font, chara, bomb, light, circle, logo.
Picture makeContactSheet(const std::vector<Sheet>& sheets);

}  // namespace datagen
