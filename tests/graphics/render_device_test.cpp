// The device itself: the fill rule on shared edges, face culling of fans,
// and images drawn only inside a clip rectangle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "picture_check.h"
#include "platform/render_device.h"

namespace {

using picture::Picture;
using platform::DeviceTexture;
using platform::RenderDevice;
using platform::ScreenVertex;

constexpr uint32_t BG = 0xFF000000;

ScreenVertex at(float x, float y, uint32_t colour) { return {x, y, 0, 1, colour, 0, 0}; }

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

}  // namespace
