// The ranking page's pictures as vx-page-art draws them: the title picture
// is the title screen's band of the logo sheet pixel for pixel, and the icon
// is the game's own at 48 px.
#include "assets/data_files.h"

#include <gtest/gtest.h>

#include <string>

using namespace datatest;

TEST(PageArt, TitleIsTheLogoSheetsTitleBandAndTheIconTheGames) {
  const std::string art = VX_PAGE_ART_DIR;
  std::string error;
  const Image logo = readBmp(readFile(dataDir() + "/logo.bmp"), error);
  ASSERT_TRUE(logo.loaded()) << error;
  const Image title = readPng(readFile(art + "/vx_title.png"), error);
  ASSERT_TRUE(title.loaded()) << error;
  ASSERT_EQ(title.width, 640);
  ASSERT_EQ(title.height, 128);
  int differ = 0, clear = 0;
  for (int y = 0; y < title.height; ++y)
    for (int x = 0; x < title.width; ++x) {
      differ += (title.at(x, y) & 0xFFFFFF) != (logo.at(x, 128 + y) & 0xFFFFFF);
      clear += alphaOf(title.at(x, y)) != 255;
    }
  EXPECT_EQ(differ, 0) << "pixels other than the logo sheet's rows 128-255";
  EXPECT_EQ(clear, 0) << "the title band is drawn on white, opaque";
  const std::string icon = readFile(art + "/vx_icon.png");
  EXPECT_FALSE(icon.empty());
  EXPECT_EQ(icon, readFile(dataDir() + "/tomvela-48.png"));
}
