// The picture sheets: sizes, formats and what each region the game draws from
// holds.
#include "assets/data_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace datatest;

namespace {

// Uses EXPECT because gtest's ASSERT macros work only in functions returning void. Tests that read
// pixels must therefore assert loaded() themselves, since Image::at on an empty image reads out of
// bounds.
Image loadSheet(const std::string& name) {
  std::string error;
  const std::string bytes = readFile(dataDir() + "/" + name);
  Image img = name.ends_with(".bmp") ? readBmp(bytes, error) : readDds(bytes, error);
  // A missing file reads as empty bytes, so it is reported as missing and not as a bad header.
  EXPECT_TRUE(img.loaded()) << name << ": " << (bytes.empty() ? "missing" : error);
  return img;
}

// Right and bottom are exclusive, so {0, 0, 32, 32} covers 32 x 32 pixels.
struct Region {
  int left, top, right, bottom;
};

// Counts by alpha, for shapes cut out on a transparent ground; faint edge pixels of alpha 64 or
// less don't count.
int inkCount(const Image& img, Region r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += alphaOf(img.at(x, y)) > 64;
  return n;
}

// Counts by the brightest colour channel and ignores alpha, for pictures where black means empty.
int litCount(const Image& img, Region r, int threshold = 16) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += brightnessOf(img.at(x, y)) > threshold;
  return n;
}

// Walks the size of a and takes only the corner of b, so both must be equally large. Alpha is
// compared along with the colour.
bool sameCell(const Image& img, Region a, Region b) {
  for (int y = 0; y < a.bottom - a.top; ++y)
    for (int x = 0; x < a.right - a.left; ++x)
      if (img.at(a.left + x, a.top + y) != img.at(b.left + x, b.top + y)) return false;
  return true;
}

// 16-pixel cells spaced 17 apart leave a one-pixel gap: column 1, row 2 spans 17 to 33 across and
// 34 to 50 down.
Region largeCell(int c, int r) { return {17 * c, 17 * r, 17 * c + 16, 17 * r + 16}; }
// 8-pixel cells spaced 9 apart, starting at row 64 below the large table: column 26, row 2 starts
// at (234, 82).
Region smallCell(int c, int r) { return {9 * c, 64 + 9 * r, 9 * c + 8, 64 + 9 * r + 8}; }
// Ten cells of 32 x 64 side by side; digit 9 ends at x = 320.
Region feverDigit(int d) { return {32 * d, 256, 32 * d + 32, 320}; }

}  // namespace

// Needs no loaded() check: an unreadable sheet has size 0 x 0, so the comparisons fail without
// touching a pixel.
TEST(PictureSheets, HaveTheirSizesAndFormats) {
  struct Case {
    const char* file;
    int width, height;
  } cases[] = {{"font.dds", 512, 512},  {"chara.dds", 64, 64},   {"bomb.dds", 512, 512},
               {"light.dds", 128, 128}, {"circle.dds", 256, 256}, {"logo.bmp", 640, 480}};
  for (const Case& c : cases) {
    Image img = loadSheet(c.file);
    EXPECT_EQ(img.width, c.width) << c.file;
    EXPECT_EQ(img.height, c.height) << c.file;
  }
}

TEST(FontSheet, EveryCellOfTheTableHasAGlyphInsideItsCell) {
  Image font = loadSheet("font.dds");
  ASSERT_TRUE(font.loaded());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 26; ++c) {
      if (r == 2 && c == 0) continue;  // space
      // The limits are low so that even a tiny mark such as a full stop can pass; they only prove
      // that the cell isn't empty.
      EXPECT_GT(inkCount(font, largeCell(c, r)), 3) << "large cell " << c << "," << r;
      EXPECT_GT(inkCount(font, smallCell(c, r)), 1) << "small cell " << c << "," << r;
    }
  // The small table's last row has three more columns than the 26 shared with the large one.
  for (int c = 26; c < 29; ++c) EXPECT_GT(inkCount(font, smallCell(c, 2)), 3) << "small cell " << c << ",2";
  EXPECT_EQ(inkCount(font, largeCell(0, 2)), 0) << "space is blank";
  EXPECT_EQ(inkCount(font, smallCell(0, 2)), 0) << "space is blank";

  // The one-pixel gaps are never drawn, so glyphs must not spill into them.
  int gapInk = 0;
  // Three rows of 17 pixels make 51, and the gap is the 17th column of each cell.
  for (int y = 0; y < 51; ++y)
    for (int c = 0; c < 26; ++c) gapInk += alphaOf(font.at(17 * c + 16, y));
  // 26 cells of 17 pixels make 442; rows 16 and 33 are the gaps below the first two rows of cells.
  for (int x = 0; x < 442; ++x) gapInk += alphaOf(font.at(x, 16)) + alphaOf(font.at(x, 33));
  for (int y = 64; y < 90; ++y)
    for (int c = 0; c < 29; ++c) gapInk += alphaOf(font.at(9 * c + 8, y));
  // The alpha values themselves are summed, so a single barely visible pixel in a gap fails the
  // test.
  EXPECT_EQ(gapInk, 0);
}

TEST(FontSheet, GlyphsAreWhiteAndDistinct) {
  Image font = loadSheet("font.dds");
  ASSERT_TRUE(font.loaded());
  // The vertex colour tints the glyphs, so their colour must be pure white.
  for (int y = 0; y < 91; ++y)
    for (int x = 0; x < 460; ++x) {
      // The area of 460 x 91 takes in both tables: the large one ends at x = 442, the small one
      // just before y = 91. Fully transparent pixels may have any colour.
      uint32_t px = font.at(x, y);
      if (alphaOf(px) > 0) {
        ASSERT_EQ(px & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
      }
    }
  // "A" also stands for every unsupported byte; it must not look like "B".
  EXPECT_FALSE(sameCell(font, largeCell(0, 0), largeCell(1, 0)));
  EXPECT_FALSE(sameCell(font, smallCell(0, 0), smallCell(1, 0)));
  EXPECT_FALSE(sameCell(font, largeCell(0, 0), largeCell(0, 1)));  // "A" and "a"
  EXPECT_FALSE(sameCell(font, smallCell(1, 2), smallCell(8, 2)));  // "0" and "7"
  EXPECT_FALSE(sameCell(font, smallCell(26, 2), smallCell(27, 2)));  // "{" and "}"
}

TEST(FontSheet, FeverDigitsFillTheirCells) {
  Image font = loadSheet("font.dds");
  ASSERT_TRUE(font.loaded());
  for (int d = 0; d < 10; ++d) {
    EXPECT_GT(inkCount(font, feverDigit(d)), 200) << "digit " << d;
    // Comparing each digit with the smaller ones covers all 45 pairs once.
    for (int e = 0; e < d; ++e) EXPECT_FALSE(sameCell(font, feverDigit(d), feverDigit(e))) << d << " vs " << e;
  }
}

TEST(CharaSheet, FadeTexelIsOpaqueWhiteAndRegionsHoldShapes) {
  Image chara = loadSheet("chara.dds");
  ASSERT_TRUE(chara.loaded());
  EXPECT_EQ(chara.at(15, 15), 0xFFFFFFFFu);
  // Just under half of the 1024 pixels, which a disc filling the square easily exceeds; the
  // transparent corner below rules out a plain filled square.
  EXPECT_GT(inkCount(chara, {0, 0, 32, 32}), 500) << "target body";
  EXPECT_EQ(alphaOf(chara.at(0, 0)), 0) << "body corners are transparent";
  // Measured by brightness and not alpha, with a raised threshold so that only clearly bright
  // pixels count.
  EXPECT_GT(litCount(chara, {32, 0, 64, 32}, 100), 10) << "highlight";
  EXPECT_GT(inkCount(chara, {0, 32, 16, 48}), 120) << "ball";
  EXPECT_EQ(alphaOf(chara.at(0, 32)), 0) << "ball corners are transparent";
  // The ball is drawn red by the colour, so it is white itself.
  uint32_t centre = chara.at(7, 39);
  // (7, 39) is the pixel (7, 7) of the ball's 16 x 16 cell, one of the four around its middle.
  EXPECT_EQ(alphaOf(centre), 255);
  EXPECT_GT(brightnessOf(centre), 200);
}

TEST(BombSheet, ExplosionGrowsAndFadesOnBlack) {
  Image bomb = loadSheet("bomb.dds");
  ASSERT_TRUE(bomb.loaded());
  EXPECT_EQ(litCount(bomb, {0, 0, 128, 128}), 0) << "frame 0 is never drawn";
  int lastExtent = 0, firstPeak = 0, lastPeak = 0;
  for (int f = 1; f <= 15; ++f) {
    // Frames lie in a 4 x 4 grid of 128-pixel cells: frame 6 starts at x = 256, y = 128.
    const int left = (f % 4) * 128, top = (f / 4) * 128;
    double extent = 0;
    int peak = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        int v = brightnessOf(bomb.at(left + x, top + y));
        peak = std::max(peak, v);
        // The extent is the largest distance from the cell's centre to a pixel brighter than 24.
        // Adding 0.5 measures from the middle of the pixel, which keeps the four sides symmetric.
        if (v > 24) extent = std::max(extent, std::hypot(x + 0.5 - 64, y + 0.5 - 64));
      }
    // Compared in whole pixels, so a shrink within the same pixel, such as 45.9 to 45.2, still
    // passes.
    EXPECT_GE(int(extent), lastExtent) << "frame " << f << " is not smaller than the one before";
    EXPECT_LT(extent, 64.0) << "frame " << f << " stays inside its cell";
    lastExtent = int(extent);
    if (f == 1) firstPeak = peak;
    lastPeak = peak;
    EXPECT_EQ(brightnessOf(bomb.at(left, top)), 0) << "frame " << f << " corner is black";
  }
  // After the loop these values belong to frame 15. Only the first and last peaks are compared, so
  // the frames between may vary in brightness.
  EXPECT_GT(lastExtent, 45);
  EXPECT_GT(firstPeak, 240);
  EXPECT_LT(lastPeak, firstPeak);
}

TEST(LightSheet, GlowsPeakInTheMiddleAndRepeatAlongTheWall) {
  Image light = loadSheet("light.dds");
  ASSERT_TRUE(light.loaded());
  // The sheet is tested in quarters of 64 pixels: the spot at the top left, the vertical wall glow
  // at the top right and the horizontal one at the bottom right.
  EXPECT_GT(brightnessOf(light.at(32, 32)), 220) << "glow spot centre";
  EXPECT_EQ(brightnessOf(light.at(0, 0)), 0) << "glow spot corner";
  for (int i = 0; i < 64; ++i) {
    // Vertical wall glow: bright down its middle column, the same on every row.
    ASSERT_EQ(light.at(64 + 32, i), light.at(64 + 32, 0));
    // A second column near the edge is checked too, since a constant middle alone wouldn't show
    // that the falloff is constant as well.
    ASSERT_EQ(light.at(64 + 5, i), light.at(64 + 5, 0));
    // Horizontal wall glow: the same on every column.
    ASSERT_EQ(light.at(64 + i, 64 + 32), light.at(64, 64 + 32));
    ASSERT_EQ(light.at(64 + i, 64 + 5), light.at(64, 64 + 5));
  }
  // Across the vertical glow, x = 96 is the middle of its quarter and x = 64 its edge.
  EXPECT_GT(brightnessOf(light.at(96, 10)), 200);
  EXPECT_LT(brightnessOf(light.at(64, 10)), 10);
  // The same for the horizontal glow, with y = 96 as the middle and y = 64 as the edge.
  EXPECT_GT(brightnessOf(light.at(70, 96)), 200);
  EXPECT_LT(brightnessOf(light.at(70, 64)), 10);
}

TEST(CircleSheet, RingIsBrightOnBlack) {
  Image circle = loadSheet("circle.dds");
  ASSERT_TRUE(circle.loaded());
  EXPECT_LT(brightnessOf(circle.at(128, 128)), 16) << "centre";
  EXPECT_EQ(brightnessOf(circle.at(0, 0)), 0) << "corner";
  // Eight rays 45 degrees apart (0.785398 is a quarter of pi), so a gap in the ring at any of them
  // is noticed.
  for (int k = 0; k < 8; ++k) {
    // Somewhere along each ray the ring is at full light.
    double a = k * 0.785398;
    int best = 0;
    // Taking the best over radii 100 to 127 lets the ring sit anywhere in that range. Radius 127
    // is the limit: 128 + 127 = 255 is the last column.
    for (int r = 100; r < 128; ++r) best = std::max(best, brightnessOf(circle.at(int(128 + r * std::cos(a)), int(128 + r * std::sin(a)))));
    EXPECT_GT(best, 230) << "ray " << k;
  }
}

TEST(LogoSheet, StripOnBlackTitleAndBandOnWhite) {
  Image logo = loadSheet("logo.bmp");
  ASSERT_TRUE(logo.loaded());
  // Strip: black edges, bright logo in between.
  EXPECT_EQ(logo.at(0, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(logo.at(639, 79) & 0xFFFFFF, 0u);
  EXPECT_GT(litCount(logo, {0, 0, 640, 80}, 128), 1000);
  // Title: white edges, a coloured name in the middle.
  EXPECT_EQ(logo.at(0, 128) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(logo.at(639, 255) & 0xFFFFFF, 0xFFFFFFu);
  int inked = 0;
  for (int y = 128; y < 256; ++y)
    for (int x = 0; x < 640; ++x) inked += (logo.at(x, y) & 0xFFFFFF) != 0xFFFFFF;
  // About a tenth of the 81920 pixels in the title area must differ from white.
  EXPECT_GT(inked, 8000);
  // Bottom band: light, and not plain white.
  int band = 0;
  for (int x = 0; x < 640; ++x) band += (logo.at(x, 470) & 0xFFFFFF) != 0xFFFFFF;
  // Nearly the whole row of 640 pixels must be tinted; the brightness check that follows keeps the
  // tint light.
  EXPECT_GT(band, 600);
  EXPECT_GT(brightnessOf(logo.at(5, 470)), 150);
}

// The icons the desktop shows beside the game: each size holds the same
// picture, clear in its rounded corners.
TEST(Icons, EverySizeShowsTheSamePictureWithClearCorners) {
  for (int size : {48, 128, 256}) {
    SCOPED_TRACE(size);
    std::string error;
    const std::string bytes = readFile(dataDir() + "/tomvela-" + std::to_string(size) + ".png");
    const Image icon = readPng(bytes, error);
    ASSERT_TRUE(icon.loaded()) << (bytes.empty() ? "missing" : error);
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
    // A point of the 128-unit design, in this size's pixels.
    auto at = [&](int x, int y) { return icon.at(x * size / 128, y * size / 128); };
    for (uint32_t corner : {at(0, 0), at(127, 0), at(0, 127), at(127, 127)}) EXPECT_EQ(alphaOf(corner), 0);
    // Exact colours match only where a point lies inside a flat area at all three sizes; a point
    // near an edge could hit a blended pixel, so pick new ones well inside a shape.
    EXPECT_EQ(at(20, 20), 0xFF000000u);  // the dark field
    EXPECT_EQ(at(92, 36), 0xFFC0C0C0u);  // the target
    EXPECT_EQ(at(48, 92), 0xFFFF2020u);  // the ball
    EXPECT_EQ(at(40, 114), 0xFF007FFFu); // the gauge
  }
}
