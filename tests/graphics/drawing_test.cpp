// Pictures drawn by the Graphics operations on the headless device, compared
// pixel for pixel with pictures worked out here from the texels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "game/graphics/graphics.h"
#include "picture_check.h"
#include "platform/headless/backend.h"
#include "platform/render_device.h"

using picture::Picture;
using platform::DeviceTexture;

namespace {

// Opaque, with three unequal colour channels. start() clears the target to it and the expected
// pictures begin as it, so a pixel drawn outside the expected area shows up as a mismatch.
constexpr uint32_t BG = 0xFF102030;

// Every texel different, all opaque.
std::unique_ptr<DeviceTexture> numberedTexture(int w, int h) {
  auto t = std::make_unique<DeviceTexture>(w, h);
  // The loops and the row stride use the texture's own size, which can be larger than the size
  // asked for: 640 x 480 becomes 1024 x 512. The factors 7 and 11 are odd, so red and green don't
  // repeat within 256 columns or rows. Texel (2, 3) is 0xFF0E2105: red 14, green 33, blue 5.
  for (int y = 0; y < t->height(); ++y)
    for (int x = 0; x < t->width(); ++x)
      t->texels()[y * t->width() + x] = 0xFF000000u | uint32_t(x * 7 % 256) << 16 |
                                        uint32_t(y * 11 % 256) << 8 | uint32_t((x + y) % 256);
  return t;
}

// Gives each test a new global graphics on the headless device, cleared to BG and with a scene
// already open. A test that needs other settings calls start() again, which throws away the old
// object with its picture and counters.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { start(DisplaySettings{}); }
  void start(DisplaySettings s) {
    delete graphics;
    platform::useHeadless();
    // The settings are passed by value, so forcing windowed mode here leaves the caller's copy
    // alone.
    s.fullScreen = 0;
    graphics = new Graphics;
    ASSERT_EQ(graphics->init(nullptr, s), 0);
    graphics->applyFrameStates();
    graphics->clear(CLEAR_TARGET_AND_DEPTH, BG);
    ASSERT_TRUE(graphics->beginScene());
  }
  void TearDown() override {
    delete graphics;
    // The next test's start() deletes graphics before making a new one, so a stale pointer left
    // here would be deleted twice.
    graphics = nullptr;
  }
  // Read through the global at each call, because start() replaces the object and an older pointer
  // would dangle.
  const uint32_t* pixels() { return graphics->pixels(); }
};

TEST_F(DrawingTest, UnscaledImageCopiesItsTexelsExactlyOnEveryPath) {
  auto tex = numberedTexture(16, 16);
  // Left, top, right, bottom, with right and bottom left out: 10 - 2 = 8 texels wide and 9 - 3 = 6
  // high.
  const Rect src{2, 3, 10, 9};
  Picture want(BG);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 8; ++i) want.at(100 + i, 50 + j) = tex->texel(2 + i, 3 + j);

  // sprite goes into useD3dxSprite, force is the last argument of the draw call, and ex picks
  // drawImageEx with scale 1 and angle 0, which has to give the same pixels as drawImage.
  struct Case {
    const char* name;
    int sprite;
    bool force;
    bool ex;
  } cases[] = {{"quad", 0, false, false}, {"forced-quad", 1, true, false},
               {"sprite", 1, false, false}, {"ex-quad", 0, false, true},
               {"ex-sprite", 1, false, true}};
  for (const Case& c : cases) {
    DisplaySettings s;
    s.useD3dxSprite = c.sprite;
    // A fresh picture for each case; otherwise a path that drew nothing would pass on the pixels
    // left by the case before.
    start(s);
    if (c.ex)
      graphics->drawImageEx(100, 50, 1.0f, 0.0f, src, tex.get(), 0xFFFFFFFF, c.force);
    else
      graphics->drawImage(100, 50, src, tex.get(), 0xFFFFFFFF, c.force);
    picture::expectPicture(pixels(), want, std::string("unscaled-") + c.name);
  }
}

TEST_F(DrawingTest, ScaleGrowsRightAndDownWithNearestTexels) {
  auto tex = numberedTexture(16, 16);
  // Three sizes from one rule: 4 x 3 texels doubled fill 8 x 6 pixels, 16 x 16 halved fill 8 x 8,
  // and 2 x 1 tripled fill 6 x 3. The given position stays the top-left corner.
  graphics->drawImageEx(10, 20, 2.0f, 0.0f, Rect{4, 4, 8, 7}, tex.get(), 0xFFFFFFFF, true);
  graphics->drawImageEx(200, 100, 0.5f, 0.0f, Rect{0, 0, 16, 16}, tex.get(), 0xFFFFFFFF, true);
  graphics->drawImageEx(300, 100, 3.0f, 0.0f, Rect{1, 1, 3, 2}, tex.get(), 0xFFFFFFFF, false);
  Picture want(BG);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 8; ++i) want.at(10 + i, 20 + j) = tex->texel(4 + i / 2, 4 + j / 2);
  // Halving skips texels and does not average them: pixel 3 takes texel 6.
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) want.at(200 + i, 100 + j) = tex->texel(2 * i, 2 * j);
  // Columns 300 to 302 show texel 1 and columns 303 to 305 texel 2, all from texture row 1.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 6; ++i) want.at(300 + i, 100 + j) = tex->texel(1 + i / 3, 1);
  picture::expectPicture(pixels(), want, "scaled");
}

// Clockwise on screen about the centre of the (scaled) source rectangle.
TEST_F(DrawingTest, RotationTurnsClockwiseAboutTheCentre) {
  auto tex = numberedTexture(16, 16);
  // Placed at (20, 20) the image is centred on (22, 21), so after a quarter turn it covers columns
  // 21 and 22 and rows 19 to 22.
  const Rect src{0, 0, 4, 2};  // centre (2, 1)
  graphics->drawImageEx(20, 20, 1.0f, float(std::numbers::pi / 2), src, tex.get(), 0xFFFFFFFF,
                        true);
  graphics->drawImageEx(100, 100, 1.0f, float(std::numbers::pi), src, tex.get(), 0xFFFFFFFF,
                        false);
  Picture want(BG);
  // A quarter turn: the box becomes 2 wide and 4 high around the same centre,
  // the top-left texel ending at the top right.
  for (int b = 0; b < 4; ++b)
    for (int a = 0; a < 2; ++a) want.at(21 + a, 19 + b) = tex->texel(b, 1 - a);
  // A half turn: upside down in the same place.
  for (int b = 0; b < 2; ++b)
    for (int a = 0; a < 4; ++a) want.at(100 + a, 100 + b) = tex->texel(3 - a, 1 - b);
  picture::expectPicture(pixels(), want, "rotated");
}

TEST_F(DrawingTest, ScaledSpriteRotatesAboutTheCentreInTheScaledFrame) {
  auto tex = numberedTexture(16, 16);
  // The centre is given in scaled pixels, not in source texels, where it would be (2, 1).
  const float scaling[2] = {2.0f, 2.0f}, centre[2] = {4.0f, 2.0f};
  // The 4 x 2 source grows to 8 x 4; its centre in the scaled frame is (4, 2).
  graphics->drawSprite(50, 50, Rect{0, 0, 4, 2}, tex.get(), scaling, centre,
                       float(std::numbers::pi), 0xFFFFFFFF);
  Picture want(BG);
  // The half turn reverses both axes before the division by the scale: the top-left pixel takes
  // texel (7 / 2, 3 / 2) = (3, 1), the last of the source.
  for (int b = 0; b < 4; ++b)
    for (int a = 0; a < 8; ++a) want.at(50 + a, 50 + b) = tex->texel((7 - a) / 2, (3 - b) / 2);
  picture::expectPicture(pixels(), want, "sprite-scaled-rotated");
}

TEST_F(DrawingTest, ColourModulatesTexelsAndBothBlendsCombine) {
  auto tex = numberedTexture(16, 16);
  // With the tint's alpha of 0xC0 this gives one pixel where both the texel and the tint are
  // translucent, beside fifteen where only the tint is.
  tex->texels()[0] = 0x80FFFFFF;  // a translucent texel
  const uint32_t tint = 0xC0FF8040;
  graphics->drawImage(10, 10, Rect{0, 0, 4, 4}, tex.get(), tint, true);
  // The image at row 10 was drawn with the pair in force after applyFrameStates, the two at row 30
  // with this one. The pair must change between them, as each draw uses the one current at its
  // call.
  graphics->setBlend(BLEND_ONE, BLEND_ONE);
  graphics->drawImage(10, 30, Rect{0, 0, 4, 4}, tex.get(), tint, true);
  graphics->drawImage(10, 30, Rect{0, 0, 4, 4}, tex.get(), 0xFFFFFFFF, true);  // saturates
  Picture want(BG);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const uint32_t s = picture::refModulate(tex->texel(i, j), tint);
      want.at(10 + i, 10 + j) = picture::refAlphaBlend(BG, s);
      // The second image is drawn in white, which leaves texels as they are, so its term needs no
      // modulation. At texel (0, 0), whose colour is full white, that second sum takes all three
      // channels to 0xFF.
      want.at(10 + i, 30 + j) = picture::refAdd(picture::refAdd(BG, s), tex->texel(i, j));
    }
  picture::expectPicture(pixels(), want, "modulate-blend");
}

// Random texels, tints and backgrounds, across widths that are not a
// multiple of four, unscaled and scaled: every pixel as the plain formulas say.
TEST_F(DrawingTest, ArithmeticMatchesTheReferenceOverManyValues) {
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 random(7);
  DeviceTexture background(64, 64), tex(64, 64);
  for (int i = 0; i < 64 * 64; ++i) {
    // Opaque, so that drawing the background with the alpha pair puts down exactly these colours.
    background.texels()[i] = random() | 0xFF000000u;
    tex.texels()[i] = random();
  }
  for (bool additive : {false, true})
    for (float scale : {1.0f, 2.0f}) {
      const uint32_t tint = random();
      // Back to the alpha pair, since the round before may have left the additive one. The opaque
      // background then covers the whole 128 x 128 area, wiping that round's result without a
      // clear.
      graphics->setBlend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
      graphics->drawImageEx(0, 0, 2.0f, 0.0f, Rect{0, 0, 64, 64}, &background, 0xFFFFFFFF, true);
      graphics->setBlend(additive ? BLEND_ONE : BLEND_SRCALPHA,
                         additive ? BLEND_ONE : BLEND_INVSRCALPHA);
      // The source is 59 x 61 texels. Doubled, it covers columns 3 to 120 and rows 5 to 126, still
      // inside the 128 x 128 area compared below.
      graphics->drawImageEx(3, 5, scale, 0.0f, Rect{1, 2, 60, 63}, &tex, tint, true);
      Picture want(BG);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          uint32_t d = background.texel(x / 2, y / 2);
          // The conversion to int rounds towards zero, so at scale 2 pixel x = 2 gives int(-0.5) =
          // 0, a valid texel. The tests x >= 3 and y >= 5 are therefore needed beside the upper
          // limits.
          const int u = int((x - 3) / scale), v = int((y - 5) / scale);
          if (x >= 3 && y >= 5 && u < 59 && v < 61) {
            const uint32_t s = picture::refModulate(tex.texel(1 + u, 2 + v), tint);
            d = additive ? picture::refAdd(d, s) : picture::refAlphaBlend(d, s);
          }
          want.at(x, y) = d;
        }
      picture::expectPicture(pixels(), want, additive ? "reference-add" : "reference-alpha");
    }
}

TEST_F(DrawingTest, SpriteAlwaysAlphaBlendsAndLeavesTheBlendAsSet) {
  auto tex = numberedTexture(16, 16);
  const uint32_t tint = 0x80FFFFFF;
  // The additive pair is set before the sprite, which must ignore it. The image drawn after the
  // sprite must still add, which shows that the pair came through the sprite call unchanged.
  graphics->setBlend(BLEND_ONE, BLEND_ONE);
  graphics->drawSprite(0, 0, Rect{0, 0, 2, 1}, tex.get(), nullptr, nullptr, 0.0f, tint);
  graphics->drawImage(0, 1, Rect{0, 0, 2, 1}, tex.get(), tint, true);
  Picture want(BG);
  for (int i = 0; i < 2; ++i) {
    want.at(i, 0) = picture::refAlphaBlend(BG, picture::refModulate(tex->texel(i, 0), tint));
    want.at(i, 1) = picture::refAdd(BG, picture::refModulate(tex->texel(i, 0), tint));
  }
  picture::expectPicture(pixels(), want, "sprite-blend");
}

TEST_F(DrawingTest, LinesLeaveOutTheirLastPixel) {
  const uint32_t c = 0xFFFFFF00;
  graphics->drawLine(5, 5, 6, 5, c);           // one pixel
  graphics->drawLine(10, 10, 20, 10, c);       // 10..19
  // The end left out is the second one given, not the lower or the right one, so row 20 is drawn
  // and row 10 is not.
  graphics->drawLine(30, 20, 30, 10, c);       // upwards: 20 down to 11
  graphics->drawLine(40, 40, 45, 45, c);       // diagonal
  graphics->drawLine(-100, 200, 1000, 200, c);  // clipped to the screen
  graphics->drawLine(60, 60, 62, 70, c);       // steep: one pixel per row
  graphics->drawLine(7, 7, 7, 7, c);           // nothing
  Picture want(BG);
  want.at(5, 5) = c;
  for (int x = 10; x < 20; ++x) want.at(x, 10) = c;
  for (int y = 20; y > 10; --y) want.at(30, y) = c;
  for (int i = 0; i < 5; ++i) want.at(40 + i, 40 + i) = c;
  for (int x = 0; x < 640; ++x) want.at(x, 200) = c;
  // The column is rounded to the nearest at each row: offset 0 for rows 60 to 62, 1 for rows 63 to
  // 67 (i = 3 gives floor(1.1)) and 2 for rows 68 and 69.
  for (int i = 0; i < 10; ++i) want.at(60 + int(std::floor(i * 2 / 10.0 + 0.5)), 60 + i) = c;
  picture::expectPicture(pixels(), want, "lines");
}

TEST_F(DrawingTest, TranslucentLineBlendsWithTheCurrentPair) {
  graphics->drawLine(0, 0, 4, 0, 0x80FF0000);
  graphics->setBlend(BLEND_ONE, BLEND_ONE);
  graphics->drawLine(0, 1, 4, 1, 0x80FF0000);
  Picture want(BG);
  // The first line mixes by its alpha of 0x80; the second adds its full red, because the ONE, ONE
  // pair does not weigh by alpha.
  for (int x = 0; x < 4; ++x) {
    want.at(x, 0) = picture::refAlphaBlend(BG, 0x80FF0000);
    want.at(x, 1) = picture::refAdd(BG, 0x80FF0000);
  }
  picture::expectPicture(pixels(), want, "line-blend");
}

TEST_F(DrawingTest, CirclesPlotTheMidpointPoints) {
  // Radius 0 plots the centre eight times, radius 1 each neighbour twice: a
  // translucent colour shows how often a pixel was drawn.
  const uint32_t c = 0x40FFFFFF;
  graphics->drawCircle(100, 100, 0, c);
  graphics->drawCircle(200, 100, 1, c);
  // Opaque, so this circle checks which pixels are drawn but not how often.
  graphics->drawCircle(300, 100, 5, 0xFF00FF00);
  Picture want(BG);
  // Blends the colour n times in a row, feeding each result into the next, as repeated plotting of
  // one pixel does.
  auto times = [&](uint32_t d, int n) {
    while (n--) d = picture::refAlphaBlend(d, c);
    return d;
  };
  want.at(100, 100) = times(BG, 8);
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
    want.at(200 + dx, 100 + dy) = times(BG, 2);
  // One eighth of the radius 5 circle. Swapping the coordinates and flipping their signs gives the
  // rest; points such as (5, 0) are then written more than once, which is harmless for a plain
  // assignment.
  const int octant[][2] = {{5, 0}, {5, 1}, {5, 2}, {4, 3}};
  for (auto [a, b] : octant)
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        want.at(300 + sx * a, 100 + sy * b) = 0xFF00FF00;
        want.at(300 + sx * b, 100 + sy * a) = 0xFF00FF00;
      }
  picture::expectPicture(pixels(), want, "circles");
}

// The whole texture's size decides visibility, not the source rectangle.
TEST_F(DrawingTest, VisibilityTestUsesTheWholeTexture) {
  auto sheet = numberedTexture(256, 64);
  const Rect cell{0, 0, 16, 16};
  // The limits are inclusive: a sheet that only touches the screen edge still binds. At x = 640 it
  // does and at 641 it does not; at x = -256 its right edge lies at 0 and it does, at -257 it does
  // not. At x = -100 the 16-pixel cell is wholly off screen, but the 256-pixel sheet reaches to
  // 156.
  struct Case {
    int x, y;
    bool binds;
  } cases[] = {{640, 0, true},   {641, 0, false},  {0, 480, true},   {0, 481, false},
               {-100, 0, true},  {-256, 0, true},  {-257, 0, false}, {0, -64, true},
               {0, -65, false}};
  for (const Case& c : cases) {
    // Forgetting the bound texture makes every draw that passes the visibility test bind again.
    // Otherwise the cache would skip the repeated sheet and the count would not tell the cases
    // apart.
    graphics->cachedTexture = nullptr;
    const int before = graphics->textureBinds;
    graphics->drawImage(c.x, c.y, cell, sheet.get(), 0xFFFFFFFF, true);
    EXPECT_EQ(graphics->textureBinds - before, c.binds ? 1 : 0) << c.x << "," << c.y;
  }
  // None of these reaches a pixel; one at 639 shows its first column.
  picture::expectPicture(pixels(), Picture(BG), "visibility-nothing");
  graphics->drawImage(639, 0, cell, sheet.get(), 0xFFFFFFFF, true);
  Picture want(BG);
  for (int y = 0; y < 16; ++y) want.at(639, y) = sheet->texel(0, y);
  picture::expectPicture(pixels(), want, "visibility-edge");
}

TEST_F(DrawingTest, BindCacheSkipsTheSameTextureAndLinesUnbind) {
  auto a = numberedTexture(16, 16), b = numberedTexture(32, 32);
  const int start = graphics->textureBinds;
  graphics->drawImage(0, 0, Rect{0, 0, 1, 1}, a.get(), 0xFFFFFFFF, true);
  graphics->drawImage(5, 0, Rect{0, 0, 1, 1}, a.get(), 0xFFFFFFFF, true);
  EXPECT_EQ(graphics->textureBinds - start, 1);
  graphics->drawImage(0, 5, Rect{0, 0, 1, 1}, b.get(), 0xFFFFFFFF, true);
  graphics->drawLine(0, 9, 1, 9, 0xFFFFFFFF);
  graphics->drawLine(0, 9, 1, 9, 0xFFFFFFFF);
  // One bind for a, one for b, and one for the two lines together, as the second finds no texture
  // left to unbind.
  EXPECT_EQ(graphics->textureBinds - start, 3);
  EXPECT_EQ(graphics->cachedTexture, nullptr);
  // Sprites leave the cache alone.
  graphics->drawSprite(0, 0, Rect{0, 0, 1, 1}, a.get(), nullptr, nullptr, 0.0f, 0xFFFFFFFF);
  EXPECT_EQ(graphics->cachedTexture, nullptr);
}

TEST_F(DrawingTest, BottomRowsOfAPictureInItsPaddedTexture) {
  // A 640 x 480 picture lives in a 1024 x 512 texture.
  DeviceTexture tex(640, 480);
  // The fill below steps 1024 texels per row, so the padded size must hold before anything is
  // written.
  ASSERT_EQ(tex.width(), 1024);
  ASSERT_EQ(tex.height(), 512);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      tex.texels()[y * 1024 + x] = 0xFF000000u | uint32_t(x) << 12 | uint32_t(y);
  // Source rows 448 to 479 are the last 32 of the picture but not of the texture. Texture
  // coordinates worked out from 640 x 480 instead of 1024 x 512 would sample other texels. Column
  // and row occupy separate bits of each texel, so any shift shows.
  graphics->drawImage(0, 100, Rect{0, 448, 640, 480}, &tex, 0xFFFFFFFF, false);
  Picture want(BG);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 640; ++x) want.at(x, 100 + y) = tex.texel(x, 448 + y);
  picture::expectPicture(pixels(), want, "padded-rows");
}

TEST_F(DrawingTest, DrawsOutsideASceneHaveNoEffect) {
  auto tex = numberedTexture(16, 16);
  // Closes the scene that start() opened.
  graphics->endScene();
  graphics->drawImage(0, 0, Rect{0, 0, 16, 16}, tex.get(), 0xFFFFFFFF, true);
  graphics->drawImageEx(0, 0, 2.0f, 0.5f, Rect{0, 0, 16, 16}, tex.get(), 0xFFFFFFFF, true);
  graphics->drawLine(0, 20, 100, 20, 0xFFFFFFFF);
  graphics->drawCircle(50, 50, 10, 0xFFFFFFFF);
  graphics->drawSystemText(0, 100, "ABC", 0xFFFFFFFF);
  picture::expectPicture(pixels(), Picture(BG), "outside-scene");
  // Clearing is allowed outside a scene; a second begin without an end fails.
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF445566);
  picture::expectPicture(pixels(), Picture(0xFF445566), "clear");
  EXPECT_TRUE(graphics->beginScene());
  EXPECT_FALSE(graphics->beginScene());
}

TEST_F(DrawingTest, SpriteBatchesAreMarkedOnlyWithTheSpriteSetting) {
  graphics->beginSpriteBatch();
  graphics->endSpriteBatch();
  // SetUp used the default settings, under which the batch calls count nothing. The start() below
  // makes a new object, so its counters begin again.
  EXPECT_EQ(graphics->spriteBatchBegins, 0);
  DisplaySettings s;
  s.useD3dxSprite = 2;
  start(s);
  graphics->beginSpriteBatch();
  graphics->endSpriteBatch();
  EXPECT_EQ(graphics->spriteBatchBegins, 1);
  EXPECT_EQ(graphics->spriteBatchEnds, 1);
}

TEST_F(DrawingTest, AbsurdGeometryDrawsNothingAndDoesNotCrash) {
  auto tex = numberedTexture(16, 16);
  graphics->drawImageEx(0, 0, std::nanf(""), 0.0f, Rect{0, 0, 16, 16}, tex.get(), 0xFFFFFFFF,
                        true);
  graphics->drawImageEx(0, 0, 1e30f, 1.0f, Rect{0, 0, 16, 16}, tex.get(), 0xFFFFFFFF, true);
  // The source width, INT32_MAX - INT32_MIN, is 4294967295 and does not fit a 32-bit int.
  graphics->drawImage(INT32_MIN, INT32_MAX, Rect{INT32_MIN, 0, INT32_MAX, 1}, tex.get(),
                      0xFFFFFFFF, true);
  graphics->drawImage(0, 0, Rect{0, 0, 16, 16}, nullptr, 0xFFFFFFFF, true);
  picture::expectPicture(pixels(), Picture(BG), "absurd");
  // Far-off ends are clipped, not walked pixel by pixel.
  graphics->drawLine(-1000000, 5, 1000000, 5, 0xFFFFFFFF);
  // The distance between these ends also exceeds 32 bits. This line and the circle of negative
  // radius only have to return; their pixels are not checked.
  graphics->drawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFF);
  graphics->drawCircle(320, 240, INT32_MIN, 0xFFFFFFFF);
  // Column 320 of row 5, in the middle of the first long line, shows that clipping kept the part
  // on the screen.
  EXPECT_EQ(pixels()[5 * 640 + 320], 0xFFFFFFFFu);
}

}  // namespace
