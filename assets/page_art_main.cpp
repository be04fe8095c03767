// vx-page-art OUTDIR: the ranking page's pictures, drawn by the same code
// that draws the game's data, so the page looks like the game:
//   vx_title.png  the title picture exactly as the title screen shows it
//                 (the logo sheet's band of rows 128-255, on its white)
//   vx_icon.png   the game's icon at 48 px, for the browser's tab
#include "assets/icon.h"
#include "assets/picture.h"
#include "assets/sheets.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// The rows [top, top + height) of a picture, as a picture of their own.
datagen::Picture band(const datagen::Picture& from, int top, int height) {
  datagen::Picture out(from.width(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < from.width(); ++x) out.at(x, y) = from.at(x, top + y);
  return out;
}

// Where the title screen takes its title picture from the logo sheet.
constexpr int kTitleTop = 128, kTitleHeight = 128;

int run(const std::string& outDir) {
  std::filesystem::create_directories(outDir);
  const std::string title = outDir + "/vx_title.png", icon = outDir + "/vx_icon.png";
  if (!datagen::writePng(band(datagen::makeLogoSheet(), kTitleTop, kTitleHeight), title, true)) {
    std::fprintf(stderr, "vx-page-art: cannot write %s\n", title.c_str());
    return 1;
  }
  if (!datagen::writePng(datagen::makeIcon(48), icon, true)) {
    std::fprintf(stderr, "vx-page-art: cannot write %s\n", icon.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vx-page-art OUTDIR\n");
    return 2;
  }
  try {
    return run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vx-page-art: %s\n", e.what());
    return 1;
  }
}
