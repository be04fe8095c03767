// The device itself: the fill rule on shared edges, face culling of fans,
// images drawn only inside a clip rectangle, and stretched images blended
// texel by texel as the per-pixel rules say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "picture_check.h"
#include "platform/render_device.h"

namespace {

using picture::Picture;
using platform::DeviceTexture;
using platform::RenderDevice;
using platform::ScreenVertex;

constexpr uint32_t BG = 0xFF000000;

ScreenVertex at(float x, float y, uint32_t colour) { return {x, y, 0, 1, colour, 0, 0}; }

// A device whose picture is a busy opaque background of random colours;
// returns that picture, which the expected one starts from.
std::vector<uint32_t> paintBusyBackground(RenderDevice& dev, std::mt19937& rng) {
  for (int i = 0; i < 640 * 480; ++i) dev.pixels()[i] = 0xFF000000u | (rng() & 0xFFFFFF);
  return std::vector<uint32_t>(dev.pixels(), dev.pixels() + 640 * 480);
}

// Images stretched 1x to 3x over a busy opaque background, added and
// alpha-blended, white and tinted: every pixel is the texel it samples,
// modulated and blended by the rounding rules of the reference.
TEST(RenderDevice, StretchedImagesBlendEveryPixelByTheRules) {
  std::mt19937 rng(7);
  DeviceTexture tex(16, 16);
  for (int i = 0; i < 256; ++i) tex.texels()[i] = rng() & ((rng() & 3) ? 0xFFFFFFFFu : 0xFF000000u);
  struct Case {
    int scaleX, scaleY;
    bool additive;
    uint32_t colour;
  } cases[] = {{1, 1, true, 0xFFFFFFFF}, {2, 2, true, 0xFF808080}, {2, 2, true, 0xFFFFFFFF},
               {3, 2, true, 0xC0FF4020}, {1, 3, true, 0xFFFFFFFF}, {2, 2, false, 0xFFFFFFFF},
               {2, 3, false, 0x80C0C0C0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scaleX << "x" << c.scaleY << (c.additive ? " add" : " alpha")
                                    << " colour " << std::hex << c.colour);
    RenderDevice dev;
    const std::vector<uint32_t> before = paintBusyBackground(dev, rng);
    dev.beginScene();
    if (c.additive) dev.setBlend(2, 2);
    const float x0 = 101, y0 = 53, x1 = x0 + 16.0f * float(c.scaleX), y1 = y0 + 16.0f * float(c.scaleY);
    const ScreenVertex quad[4] = {{x0, y0, 0, 1, c.colour, 0, 0}, {x1, y0, 0, 1, c.colour, 1, 0},
                                  {x1, y1, 0, 1, c.colour, 1, 1}, {x0, y1, 0, 1, c.colour, 0, 1}};
    dev.setTexture(&tex);
    dev.drawTriangleFan(quad, 4);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        uint32_t want = before[size_t(y) * 640 + x];
        const int tx = x - int(x0), ty = y - int(y0);
        if (tx >= 0 && ty >= 0 && tx < 16 * c.scaleX && ty < 16 * c.scaleY) {
          const uint32_t s = picture::refModulate(tex.texel(tx / c.scaleX, ty / c.scaleY), c.colour);
          want = c.additive ? picture::refAdd(want, s) : picture::refAlphaBlend(want, s);
        }
        ASSERT_EQ(dev.pixels()[size_t(y) * 640 + x], want) << x << "," << y;
      }
  }
}

// Unscaled images, which read their texels straight through without index
// tables: from an offset into the texture, cut by each edge of the screen
// (the first texel then moves with the cut), wrapping round the texture's
// right and bottom edges and from before its start, once round it and on,
// one pixel wide or high and a single pixel, on half pixels, alpha-blended,
// added and replaced.
// Every pixel is the texel its centre (nudged by 1/256) samples, modulated
// and blended.
TEST(RenderDevice, UnscaledImagesSampleEachPixelsOwnTexel) {
  std::mt19937 rng(9);
  DeviceTexture tex(32, 16);
  for (int i = 0; i < 32 * 16; ++i) {
    const uint32_t v = rng(), a = (v & 3) == 0 ? 0 : (v & 3) == 1 ? 0xFF : (v >> 24);
    tex.texels()[i] = a << 24 | (rng() & 0xFFFFFF);
  }
  struct Case {
    float x, y;
    int left, top, width, height;  // texels of the source
    int src, dst;
    uint32_t colour;
  } cases[] = {
      {100, 50, 4, 2, 8, 8, 5, 6, 0xFFFFFFFF},     {200, 60, 9, 3, 20, 11, 5, 6, 0xFFC08040},
      {-3, 70, 0, 0, 8, 8, 5, 6, 0xFFFFFFFF},      {300, -5, 3, 1, 8, 8, 2, 2, 0xFF808080},
      {636, 90, 0, 0, 8, 8, 2, 2, 0xFFFFFFFF},     {50, 476, 0, 4, 9, 8, 5, 6, 0x80FFFFFF},
      {400, 200, 28, 0, 8, 8, 5, 6, 0xFFFFFFFF},   {410, 220, 0, 12, 8, 8, 2, 2, 0xFFFFFFFF},
      {420, 240, -4, -2, 8, 8, 5, 6, 0xFFFFFFFF},  {10, 10, 5, 5, 1, 9, 5, 6, 0xFFFFFFFF},
      {20, 10, 5, 5, 9, 1, 2, 2, 0xFF406080},      {30, 10, 7, 7, 1, 1, 5, 6, 0xFFFFFFFF},
      {60.5f, 30.5f, 0, 0, 8, 8, 5, 6, 0xFFFFFFFF}, {500, 300, 2, 2, 12, 6, 2, 1, 0xFF123456},
      // Once round the texture and one texel on: the first and the last
      // pixel of each row sample the same texel, those between others.
      {100, 300, 0, 0, 33, 1, 5, 6, 0xFFFFFFFF},   {100, 320, 31, 15, 2, 2, 2, 2, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " texels " << c.left << ","
                                    << c.top << " " << c.width << "x" << c.height << " blend "
                                    << c.src << "/" << c.dst);
    RenderDevice dev;
    std::vector<uint32_t> want = paintBusyBackground(dev, rng);
    dev.beginScene();
    dev.setBlend(c.src, c.dst);
    dev.setTexture(&tex);
    const float x1 = c.x + float(c.width), y1 = c.y + float(c.height);
    const float u0 = float(c.left) / 32, u1 = float(c.left + c.width) / 32;
    const float v0 = float(c.top) / 16, v1 = float(c.top + c.height) / 16;
    const ScreenVertex quad[4] = {{c.x, c.y, 0, 1, c.colour, u0, v0},
                                  {x1, c.y, 0, 1, c.colour, u1, v0},
                                  {x1, y1, 0, 1, c.colour, u1, v1},
                                  {c.x, y1, 0, 1, c.colour, u0, v1}};
    dev.drawTriangleFan(quad, 4);
    for (int y = std::max(0, int(std::ceil(c.y))); y < std::min(480, int(std::ceil(y1))); ++y)
      for (int x = std::max(0, int(std::ceil(c.x))); x < std::min(640, int(std::ceil(x1))); ++x) {
        const int tx = int(std::floor(c.left + (x + 1.0 / 256 - c.x))) & 31;
        const int ty = int(std::floor(c.top + (y + 1.0 / 256 - c.y))) & 15;
        uint32_t& d = want[size_t(y) * 640 + size_t(x)];
        const uint32_t s = picture::refModulate(tex.texel(tx, ty), c.colour);
        d = c.src == 5 ? picture::refAlphaBlend(d, s)
            : c.dst == 2 ? picture::refAdd(d, s)
                         : 0xFF000000u | s;
      }
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(dev.pixels()[i], want[i]) << "at " << i % 640 << "," << i / 640;
  }
}

// A diamond of radius 20 as a fan of two triangles sharing a diagonal: the
// pixels of the two left edges belong to it, those of the right edges do not,
// and no pixel is drawn twice (a translucent colour would show it).
TEST(RenderDevice, FanCoversEachPixelOnceByTheTopLeftRule) {
  RenderDevice dev;
  dev.clear(BG);
  dev.beginScene();
  const uint32_t c = 0x80FFFFFF;
  const ScreenVertex diamond[4] = {at(50, 30, c), at(70, 50, c), at(50, 70, c), at(30, 50, c)};
  dev.drawTriangleFan(diamond, 4);
  Picture want(BG);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const int dx = x - 50, dy = y - 50, d = std::abs(dx) + std::abs(dy);
      const bool onLeftEdges = d == 20 && dx < 0;
      if (d < 20 || onLeftEdges) want.at(x, y) = picture::refAlphaBlend(BG, c);
    }
  picture::expectPicture(dev.pixels(), want, "fan-fill-rule");
}

TEST(RenderDevice, CounterClockwiseFansAreCulledButMirroredSpritesDraw) {
  RenderDevice dev;
  dev.clear(BG);
  dev.beginScene();
  const uint32_t c = 0xFFFF0000;
  const ScreenVertex backwards[4] = {at(10, 10, c), at(10, 20, c), at(20, 20, c), at(20, 10, c)};
  dev.drawTriangleFan(backwards, 4);
  picture::expectPicture(dev.pixels(), Picture(BG), "culled");
  DeviceTexture tex(4, 1);
  for (int i = 0; i < 4; ++i) tex.texels()[i] = 0xFF000000u | uint32_t(i + 1);
  // Scale -1 mirrors the row about the sprite's corner: it lands left of x.
  dev.drawSprite(&tex, {0, 0, 4, 1}, -1.0f, 1.0f, 0, 0, 0, 100, 50, 0xFFFFFFFF);
  Picture want(BG);
  for (int i = 0; i < 4; ++i) want.at(96 + i, 50) = tex.texel(3 - i, 0);
  picture::expectPicture(dev.pixels(), want, "mirrored-sprite");
}

TEST(RenderDevice, ClippedImageDrawsOnlyInsideTheRectangleAndTheScreen) {
  RenderDevice dev;
  dev.clear(BG);
  dev.beginScene();
  DeviceTexture image(8, 4);
  for (int i = 0; i < 32; ++i) image.texels()[i] = 0xFF000000u | uint32_t(i + 1) << 8;
  dev.drawClipped(image, 8, 4, 10, 10, {12, 11, 15, 13});
  dev.drawClipped(image, 8, 4, 636, 478, {0, 0, 1000, 1000});
  dev.drawClipped(image, 8, 4, -6, -2, {-100, -100, 100, 100}, 0x80);
  Picture want(BG);
  for (int y = 11; y < 13; ++y)
    for (int x = 12; x < 15; ++x) want.at(x, y) = image.texel(x - 10, y - 10);
  for (int y = 478; y < 480; ++y)
    for (int x = 636; x < 640; ++x) want.at(x, y) = image.texel(x - 636, y - 478);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      want.at(x, y) = picture::refAlphaBlend(BG, (image.texel(x + 6, y + 2) & 0xFFFFFF) | 0x80000000u);
  picture::expectPicture(dev.pixels(), want, "clipped");
}

// Lines by the stepping rule, computed here pixel by pixel: one pixel per step
// along the longer axis from the first end up to but not including the last,
// the other coordinate rounded to nearest with halves towards positive, and
// only the pixels on the screen drawn. Lines along both axes and both ways,
// steep and shallow, crossing every screen edge, wholly off either side of
// it, entering and leaving it, in each blend mode, over a busy background.
TEST(RenderDevice, LinesStepPixelByPixelAndClipAtEveryEdge) {
  struct Line {
    float x0, y0, x1, y1;
  } lines[] = {
      {10, 10, 200, 10},     {200, 11, 10, 11},    {-50, 0, 700, 0},    {700, 479, -50, 479},
      {5, -20, 5, 500},      {639, 500, 639, -20}, {0, 0, 0, 479},      {-1, 5, -1, 200},
      {640, 5, 640, 200},    {5, -1, 200, -1},     {5, 480, 200, 480},  {40, 0, 104, 480},
      {-304, 0, -240, 480},  {600, 0, 664, 480},   {700, 0, 764, 480},  {0, -304, 640, -240},
      {0, 440, 640, 504},    {0, 500, 640, 564},   {0, 30, 640, -34},   {-100, 20, 900, 300},
      {300, -200, 310, 900}, {620, 470, 660, 490}, {3.5f, 2.5f, 9.5f, 7.5f},
      {50, 50, 50, 50},      {-20, 200, 20, 190},  {100, 479.6f, 300, 479.4f},
      // Shallow lines walked in runs along a row, both ways, from slope one
      // half (the steepest so walked) down, and just steeper than that.
      {639, 0, -1, 47},      {10, 300, 630, 250},  {-200, 470, 900, 500}, {700, 10, -60, 30},
      {0, 100, 640, 420},    {0, 100, 640, 421},   {640, 420, 0, 100},    {-30, -5, 600, 12},
      // Steep lines walked in runs down a column, both ways, at and just
      // past slope two, entering and leaving the screen on every side.
      {100, 0, 150, 480},    {150, 480, 100, 0},   {10, 10, 20, 30},      {10, 10, 21, 30},
      {300, -100, 340, 600}, {-20, 0, 30, 480},    {630, 0, 660, 480},    {50, 479, 0, -1},
      {200, 470, 190, 500},  {-5, 300, 5, 320},
  };
  struct Mode {
    const char* name;
    int src, dst;
    uint32_t colour;
  } modes[] = {{"opaque", 5, 6, 0xFF00FF7F},   {"translucent", 5, 6, 0x80FF4020},
               {"transparent", 5, 6, 0x00FFFFFF}, {"added", 2, 2, 0xFF204060},
               {"replaced", 2, 1, 0x40123456}};
  std::mt19937 rng(11);
  for (const Mode& m : modes)
    for (const Line& l : lines) {
      SCOPED_TRACE(testing::Message() << m.name << " line " << l.x0 << "," << l.y0 << " to " << l.x1
                                      << "," << l.y1);
      RenderDevice dev;
      std::vector<uint32_t> want = paintBusyBackground(dev, rng);
      dev.beginScene();
      dev.setBlend(m.src, m.dst);
      const ScreenVertex ends[2] = {at(l.x0, l.y0, m.colour), at(l.x1, l.y1, m.colour)};
      dev.drawLineList(ends, 2);
      const long x1 = std::lround(l.x0), y1 = std::lround(l.y0);
      const long x2 = std::lround(l.x1), y2 = std::lround(l.y1);
      const long dx = x2 - x1, dy = y2 - y1;
      const bool xMajor = std::abs(dx) >= std::abs(dy);
      const long steps = xMajor ? std::abs(dx) : std::abs(dy);
      for (long i = 0; i < steps; ++i) {
        const long major = (xMajor ? x1 : y1) + ((xMajor ? dx : dy) < 0 ? -i : i);
        const long num = 2 * i * (xMajor ? dy : dx) + steps, den = 2 * steps;
        const long minor = (xMajor ? y1 : x1) + (num >= 0 ? num / den : -((-num + den - 1) / den));
        const long x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
        uint32_t& d = want[size_t(y) * 640 + size_t(x)];
        if (m.src == 2 && m.dst == 2) d = picture::refAdd(d, m.colour);
        else if (m.src == 2) d = 0xFF000000u | m.colour;
        else if (m.colour >> 24) d = picture::refAlphaBlend(d, m.colour);
      }
      for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(dev.pixels()[i], want[i]) << "at " << i % 640 << "," << i / 640;
    }
}

// Added images stretched both ways, whose rows are modulated once per texel
// and spread out: magnified twice (from a whole texel or from half of one),
// by other whole and by broken factors, mirrored,
// wrapping round the texture, and cut by each edge of the screen. Every pixel
// is the texel its centre (nudged by 1/256) samples, modulated and added.
TEST(RenderDevice, StretchedAddedImagesSampleEachPixelsOwnTexel) {
  std::mt19937 rng(5);
  DeviceTexture tex(16, 16);
  for (int i = 0; i < 256; ++i) tex.texels()[i] = rng() & ((rng() & 3) ? 0xFFFFFFFFu : 0xFF000000u);
  struct Case {
    float x0, y0, x1, y1, u0, v0, u1, v1;
    uint32_t colour;
  } cases[] = {
      {100, 50, 132, 82, 0, 0, 1, 1, 0xFF808080},       {-7, 5, 25, 37, 0, 0, 1, 1, 0xFFFFFFFF},
      {630.5f, 470, 662.5f, 502, 0, 0, 1, 1, 0xC0FF4020}, {200, -10, 264, 54, 0, 0, 1, 1, 0xFF606060},
      {300, 200, 348, 216, 1, 0, 0, 1, 0xFFFFFFFF},      {40, 300, 64, 332, 0, 0, 1, 1, 0xFF40C0FF},
      {400, 100, 464, 132, 0, 0, 2, 1, 0xFF808080},      {500, 400, 532, 432, 0.25f, 0.5f, 0.75f, 1, 0xFFFFFFFF},
      {-20, -30, 700, 510, 0, 0, 1, 1, 0xFF202020},      {-6, 100, 26, 132, 0, 0, 1, 1, 0xFF808080},
      {300, 300, 332, 332, 1, 1, 0, 0, 0xFF808080},      {-7, 400, 25, 401, 0, 0, 1, 1, 0xFFFFFFFF},
      {600, 20, 633, 52, 0, 0, 1, 1, 0xFF808080},
      // Magnified four and sixteen times from whole texels, before the
      // texture's start too, and 640 times, from the middle of a texel.
      {50, 200, 114, 264, -0.0625f, -0.125f, 0.9375f, 0.875f, 0xFF808080},
      {150, 200, 406, 456, 0, 0, 1, 1, 0xFFFFFFFF},
      {0, 0, 640, 480, 0.53125f, 0.53125f, 0.59375f, 0.59375f, 0xFF808080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " u "
                                    << c.u0 << ".." << c.u1 << " colour " << std::hex << c.colour);
    RenderDevice dev;
    std::vector<uint32_t> want = paintBusyBackground(dev, rng);
    dev.beginScene();
    dev.setBlend(2, 2);
    dev.setTexture(&tex);
    const ScreenVertex quad[4] = {{c.x0, c.y0, 0, 1, c.colour, c.u0, c.v0},
                                  {c.x1, c.y0, 0, 1, c.colour, c.u1, c.v0},
                                  {c.x1, c.y1, 0, 1, c.colour, c.u1, c.v1},
                                  {c.x0, c.y1, 0, 1, c.colour, c.u0, c.v1}};
    dev.drawTriangleFan(quad, 4);
    const double du = (c.u1 - c.u0) * 16.0 / (c.x1 - c.x0), dv = (c.v1 - c.v0) * 16.0 / (c.y1 - c.y0);
    for (int y = std::max(0, int(std::ceil(c.y0))); y < std::min(480, int(std::ceil(c.y1))); ++y)
      for (int x = std::max(0, int(std::ceil(c.x0))); x < std::min(640, int(std::ceil(c.x1))); ++x) {
        const int tx = int(std::floor(c.u0 * 16.0 + (x + 1.0 / 256 - c.x0) * du)) & 15;
        const int ty = int(std::floor(c.v0 * 16.0 + (y + 1.0 / 256 - c.y0) * dv)) & 15;
        uint32_t& d = want[size_t(y) * 640 + size_t(x)];
        d = picture::refAdd(d, picture::refModulate(tex.texel(tx, ty), c.colour));
      }
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(dev.pixels()[i], want[i]) << "at " << i % 640 << "," << i / 640;
  }
}

}  // namespace
