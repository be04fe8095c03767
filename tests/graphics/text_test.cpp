// The bitmap fonts, the screen fill and the system font, drawn from sheets
// written as PNG files and loaded the way the game loads its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/shell/game.h"
#include "picture_check.h"
#include "platform/headless/backend.h"
#include "platform/image_file.h"
#include "platform/render_device.h"
#include "platform/system_font.h"

using picture::Picture;

namespace {

// Opaque black, and the value litPixels compares with: a pixel drawn in exactly this colour counts
// as not drawn.
constexpr uint32_t BG = 0xFF000000;

// Each texel of the sheet tells where it is.
uint32_t sheetTexel(int x, int y) { return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y); }

// The process id in the name keeps test processes running side by side from overwriting each
// other's sheet. The caller removes the file. A failed write is an EXPECT because gtest's ASSERT
// macros need a function that returns void.
std::string writeSheet(const std::string& name, int w, int h, uint32_t (*texel)(int, int)) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = texel(x, y);
  const std::string path =
      (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".png"))
          .string();
  EXPECT_TRUE(platform::writePngFile(path, px.data(), w, h));
  return path;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { start(DisplaySettings{}); }
  // Also called from test bodies that need other settings or a fresh device. It tears down first,
  // so the graphics and font texture of the previous start are gone before new ones are made.
  void start(DisplaySettings s) {
    TearDown();
    platform::useHeadless();
    s.fullScreen = 0;
    graphics = new Graphics;
    ASSERT_EQ(graphics->init(nullptr, s), 0);
    // At 512 by 512, x fills bits 12 to 20 and y bits 0 to 8, so no two texels share a colour and
    // a glyph read one texel off shows as a mismatch.
    const std::string file = writeSheet("font", 512, 512, sheetTexel);
    fontTexture = new Texture(file.c_str(), FILTER_POINT);
    std::filesystem::remove(file);
    graphics->applyFrameStates();
    graphics->clear(CLEAR_TARGET_AND_DEPTH, BG);
    ASSERT_TRUE(graphics->beginScene());
  }
  void TearDown() override {
    delete fontTexture;
    // Going back to null lets start and the fixture both run this, since delete on a null pointer
    // does nothing.
    fontTexture = nullptr;
    delete graphics;
    graphics = nullptr;
  }
  // The picture of text drawn with cells (row, column), one per character.
  static void expectCells(Picture& want, int x, int y, bool small,
                          std::initializer_list<std::pair<int, int>> cells) {
    // Cells on the sheet lie one texel further apart than their size, while on screen the glyphs
    // touch. Large cell (2, 11) starts at texel (187, 34); small cell (2, 26) at (234, 82), as the
    // small font begins at row 64.
    const int size = small ? 8 : 16, pitch = small ? 9 : 17, top = small ? 64 : 0;
    int i = 0;
    for (auto [row, col] : cells) {
      for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx) {
          const int px = x + i * size + dx;
          // Only the right edge is clipped, so callers pass positions that stay on the screen at
          // the other three sides.
          if (px < 640) want.at(px, y + dy) = sheetTexel(pitch * col + dx, top + pitch * row + dy);
        }
      ++i;
    }
  }
};

TEST_F(TextTest, LargeFontCellsAndUnknownBytesShowA) {
  game.drawText(10, 20, "Az 9+<{@%,", 0xFFFFFFFF);
  Picture want(BG);
  // In string order: z is column 25 of row 1, the space opens row 2 and the digits follow it, so 9
  // is column 10. The last four characters have no large glyph and take the cell of A.
  expectCells(want, 10, 20, false,
              {{0, 0}, {1, 25}, {2, 0}, {2, 10}, {2, 11}, {2, 25}, {0, 0}, {0, 0}, {0, 0},
               {0, 0}});
  picture::expectPicture(graphics->pixels(), want, "large-font");
}

TEST_F(TextTest, SmallFontHasBracesAndAt) {
  game.drawSmallText(580, 470, "FPS:60", 0xFFFFFFFF);
  game.drawSmallText(0, 0, "{}@_()[]!?>-*/.", 0xFFFFFFFF);
  game.drawSmallText(0, 100, "\x82\xa0", 0xFFFFFFFF);  // a double-byte character
  Picture want(BG);
  expectCells(want, 580, 470, true, {{0, 5}, {0, 15}, {0, 18}, {2, 15}, {2, 7}, {2, 1}});
  expectCells(want, 0, 0, true,
              {{2, 26}, {2, 27}, {2, 28}, {2, 17}, {2, 18}, {2, 19}, {2, 20}, {2, 21},
               {2, 22}, {2, 23}, {2, 24}, {2, 12}, {2, 13}, {2, 14}, {2, 16}});
  // Text is read byte by byte, so one double-byte character gives two fallback cells.
  expectCells(want, 0, 100, true, {{0, 0}, {0, 0}});
  picture::expectPicture(graphics->pixels(), want, "small-font");
}

TEST_F(TextTest, TextTintsAndRunsPastTheRightEdge) {
  const std::string forty(40, 'B');
  // Forty glyphs of 16 pixels from x = 5 would end at 645. The last one starts at 629 and shows 11
  // of its columns.
  game.drawText(5, 100, forty.c_str(), 0x80FF0000);
  Picture want(BG);
  for (int y = 0; y < 16; ++y)
    for (int x = 5; x < 640; ++x) {
      const uint32_t t = sheetTexel(17 * 1 + (x - 5) % 16, y);
      // The tint comes first: the opaque texel takes its alpha from the colour's 0x80, and only
      // then is it blended over the background.
      want.at(x, 100 + y) = picture::refAlphaBlend(BG, picture::refModulate(t, 0x80FF0000));
    }
  picture::expectPicture(graphics->pixels(), want, "long-text");
}

TEST_F(TextTest, SmallTextAlwaysBracketsItsBatch) {
  DisplaySettings s;
  s.useD3dxSprite = 1;
  // SetUp has already started with the default settings, and the sprite setting reaches graphics
  // through init, hence the second start.
  start(s);
  game.drawSmallText(0, 0, "", 0xFFFFFFFF);
  // Even an empty string opens and closes one batch. The large text drawn next must leave the
  // count at 1.
  EXPECT_EQ(graphics->spriteBatchBegins, 1);
  EXPECT_EQ(graphics->spriteBatchEnds, 1);
  game.drawText(0, 0, "AB", 0xFFFFFFFF);
  EXPECT_EQ(graphics->spriteBatchBegins, 1);
  // Through the sprite the glyphs look the same as through quads.
  game.drawSmallText(0, 0, "Hi", 0xFFFFFFFF);
  Picture want(BG);
  expectCells(want, 0, 0, false, {{0, 0}, {0, 1}});
  // The small glyphs cover the top left of the large ones, so the cells are laid down in the order
  // of the draw calls.
  expectCells(want, 0, 0, true, {{0, 7}, {1, 8}});
  picture::expectPicture(graphics->pixels(), want, "sprite-text");
}

// White at (15, 15) alone leaves the fill colour as it is; a fill that read any other texel would
// come out tinted by green.
uint32_t charaTexel(int x, int y) { return x == 15 && y == 15 ? 0xFFFFFFFF : 0xFF00FF00; }

TEST_F(TextTest, FillScreenDrawsTwoCompoundingLayers) {
  const std::string file = writeSheet("chara", 32, 32, charaTexel);
  charaTexture = new Texture(file.c_str(), FILTER_POINT);
  std::filesystem::remove(file);
  // Half-transparent, so the number of layers shows: red goes from 64 to about 160 after one alpha
  // layer and about 208 after two.
  const uint32_t bg = 0xFF4080C0, colour = 0x80FF0000;

  struct Case {
    const char* name;
    bool additive;
    uint32_t (*secondLayer)(uint32_t, uint32_t);
  } cases[] = {{"fill-alpha", false, picture::refAlphaBlend}, {"fill-additive", true, picture::refAdd}};
  for (const Case& c : cases) {
    graphics->clear(CLEAR_TARGET_AND_DEPTH, bg);
    graphics->setBlend(c.additive ? BLEND_ONE : BLEND_SRCALPHA,
                       c.additive ? BLEND_ONE : BLEND_INVSRCALPHA);
    game.fillScreen(colour);
    // The sprite layer always alpha blends; the quad layer uses the blend set.
    Picture want(c.secondLayer(picture::refAlphaBlend(bg, colour), colour));
    picture::expectPicture(graphics->pixels(), want, c.name);
  }
  // There is no clear before the black fill. Under the additive blend left by the last case, black
  // would add nothing and the old picture would stay.
  graphics->setBlend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
  game.fillScreen(0xFF000000);
  picture::expectPicture(graphics->pixels(), Picture(0xFF000000), "fill-black");
  delete charaTexture;
  charaTexture = nullptr;
}

// Lit pixels (anything but the black background) inside and outside a box.
struct Lit {
  int inside = 0, outside = 0;
};
Lit litPixels(const uint32_t* px, platform::PixelRect box) {
  Lit lit;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (px[y * 640 + x] != BG) {
        // Right and bottom are exclusive: {40, 160, 640, 176} covers rows 160 to 175.
        const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        (in ? lit.inside : lit.outside)++;
      }
  return lit;
}

TEST_F(TextTest, SystemFontDrawsJapaneseInsideItsRectangle) {
  ASSERT_NE(graphics->font, nullptr);
  ASSERT_TRUE(graphics->font->available()) << "no Japanese Gothic font installed";
  EXPECT_EQ(graphics->fontHeight, 16);
  const char* hint = "左クリックでブレーキをかけられます";
  graphics->drawSystemText(40, 160, hint, 0xFFFFFFFF);
  // Latin text runs off the screen's right edge.
  graphics->drawSystemText(560, 300, "Left click brakes", 0xFFFF8000);
  const uint32_t* px = graphics->pixels();
  const Lit hintLit = litPixels(px, {40, 160, 640, 176});
  const Lit latin = litPixels(px, {560, 300, 640, 316});
  EXPECT_GT(hintLit.inside, 300);
  EXPECT_GT(latin.inside, 100);
  // The two boxes don't overlap, so this holds only if no lit pixel lies outside both.
  EXPECT_EQ(hintLit.outside, latin.inside);
  picture::dump(px, "system-font");
  // Drawn once per string, colour and height.
  graphics->drawSystemText(40, 200, hint, 0xFFFFFFFF);
  graphics->drawSystemText(40, 220, hint, 0x80FFFFFF);
  // Two entries, the hint and the Latin text: neither another position nor another alpha of the
  // same colour adds one.
  EXPECT_EQ(graphics->font->cachedCount(), 2u);
}

TEST_F(TextTest, SystemFontHeightsAndTranslucency) {
  graphics->selectSystemFont(20);
  // The height asked for is not always the one used: after 20 the font is at 16, while 64 is taken
  // as it is.
  EXPECT_EQ(graphics->fontHeight, 16);
  graphics->selectSystemFont(64);
  EXPECT_EQ(graphics->fontHeight, 64);
  graphics->drawSystemText(0, 0, "漢字", 0xFFFFFFFF);
  const Lit big = litPixels(graphics->pixels(), {0, 0, 640, 64});
  EXPECT_GT(big.inside, 1000);
  EXPECT_EQ(big.outside, 0);
  graphics->clear(CLEAR_TARGET_AND_DEPTH, BG);
  graphics->drawSystemText(0, 0, "漢字", 0x00FFFFFF);
  EXPECT_EQ(litPixels(graphics->pixels(), {0, 0, 640, 480}).inside, 0);
}

// After the first present the font is made ready on a thread of its own.
// Text drawn at once, while that may still run, and text at another height
// than the one prepared, come out as when the drawing looked the font up.
TEST_F(TextTest, SystemFontMadeReadyInTheBackgroundDrawsTheSame) {
  const char* hint = "左クリックでブレーキをかけられます";
  auto draw = [&](bool presentFirst, int preparedHeight) {
    start(DisplaySettings{});
    graphics->selectSystemFont(preparedHeight);
    if (presentFirst) {
      graphics->endScene();
      const Rect whole{0, 0, 640, 480};
      graphics->present(whole, whole);
      graphics->clear(CLEAR_TARGET_AND_DEPTH, BG);
      graphics->beginScene();
    }
    graphics->selectSystemFont(16);
    graphics->drawSystemText(40, 160, hint, 0xFFFFFFFF);
    graphics->drawSystemText(560, 300, "Left click brakes", 0xFFFF8000);
    // Copied out, because the next call's start deletes the graphics that the pixels came from.
    return std::vector<uint32_t>(graphics->pixels(), graphics->pixels() + 640 * 480);
  };
  // The reference never presents, so its font is looked up by the drawing itself.
  const std::vector<uint32_t> want = draw(false, 16);
  // Without this, runs that all drew no text would compare equal and pass.
  ASSERT_GT(litPixels(want.data(), {40, 160, 640, 176}).inside, 300);
  // Repeated because each run may catch the background thread at a different point. The second
  // check prepares 64 on odd rounds and 24 on even ones, then draws at 16.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(draw(true, 16), want);
    EXPECT_EQ(draw(true, round % 2 ? 64 : 24), want);
  }
}

// An empty fontconfig set-up hides every font: Linux only.
#ifndef _WIN32
TEST(SystemFontMissing, WithoutAnyFontTextIsSimplyNotDrawn) {
  const std::string conf =
      (std::filesystem::temp_directory_path() / ("nofonts" + std::to_string(getpid()) + ".conf"))
          .string();
  FILE* f = fopen(conf.c_str(), "w");
  fputs("<?xml version=\"1.0\"?><fontconfig></fontconfig>\n", f);
  fclose(f);
  // Set before init, so that the font lookup finds this configuration, which names no font
  // directory.
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  platform::useHeadless();
  DisplaySettings s;
  s.fullScreen = 0;
  graphics = new Graphics;
  ASSERT_EQ(graphics->init(nullptr, s), 0);
  // The font object still exists without a font; it just reports itself unavailable, and drawing
  // through it must leave the screen untouched.
  EXPECT_FALSE(graphics->font->available());
  graphics->clear(CLEAR_TARGET_AND_DEPTH, BG);
  graphics->beginScene();
  graphics->drawSystemText(0, 0, "左クリック", 0xFFFFFFFF);
  EXPECT_EQ(litPixels(graphics->pixels(), {0, 0, 640, 480}).inside, 0);
  delete graphics;
  // The fixture's start deletes whatever this global points to, so it must not keep the old
  // address.
  graphics = nullptr;
  std::filesystem::remove(conf);
}
#endif

}  // namespace
