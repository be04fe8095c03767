// The back buffer copied into window pictures of every shape the game
// presents: each window pixel must hold exactly the nearest source pixel,
// and nothing outside the destination may be touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/surface_scale.h"

namespace {

using platform::PixelPlane;
using platform::PixelRect;

constexpr int kSrcW = 640, kSrcH = 480;
// Source pixels all have 0xFF as their top byte and this marker has 0xDE, so a copied pixel can
// never pass for an untouched one.
constexpr uint32_t kUntouched = 0xDEADBEEFu;

// The destination may reach past the window on any side; right and bottom lie one past the last
// pixel.
struct Case {
  const char* what;
  int windowW, windowH;
  PixelRect source, destination;
};

// Every source pixel distinct, so a wrong column or row shows.
std::vector<uint32_t> sourcePicture() {
  // x stays below 1024, so y << 10 | x never mixes the two: x 3, y 2 gives 2051, stored as
  // 0xFF000803.
  std::vector<uint32_t> p(size_t(kSrcW) * kSrcH);
  for (int y = 0; y < kSrcH; ++y)
    for (int x = 0; x < kSrcW; ++x) p[size_t(y) * kSrcW + x] = 0xFF000000u | uint32_t(y << 10 | x);
  return p;
}

// Works out one window pixel by plain division, as a yardstick for scaleNearest.
uint32_t expected(const std::vector<uint32_t>& src, const Case& c, int x, int y) {
  const PixelRect& s = c.source;
  const PixelRect& d = c.destination;
  if (x < d.left || x >= d.right || y < d.top || y >= d.bottom) return kUntouched;
  const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
  // The check above keeps x - d.left from being negative, so the division rounds down. At 800
  // pixels wide, column 799 takes 799 * 640 / 800 = 639, the last source column.
  const int sx = s.left + int((x - d.left) * sw / dw);
  const int sy = s.top + int((y - d.top) * sh / dh);
  return src[size_t(sy) * kSrcW + sx];
}

TEST(SurfaceScale, EveryWindowPixelTakesTheNearestSourcePixel) {
  const PixelRect whole{0, 0, kSrcW, kSrcH};
  // An odd step at twice the size cuts a doubled pixel in half at the edge. With left at -5,
  // window column 0 takes source column 5 / 2 = 2 and column 1 already takes 3.
  const Case cases[] = {
      {"same size", 640, 480, whole, {0, 0, 640, 480}},
      {"same size, shaken left and down", 640, 480, whole, {-3, 2, 637, 482}},
      {"twice the size", 1280, 960, whole, {0, 0, 1280, 960}},
      {"twice, shaken by an odd step left and up", 1280, 960, whole, {-5, -3, 1275, 957}},
      {"twice, shaken by an odd step right and down", 1280, 960, whole, {7, 1, 1287, 961}},
      {"twice, a window wider than the picture", 1290, 970, whole, {3, 4, 1283, 964}},
      {"twice, part of the picture", 1280, 960, {13, 7, 338, 247}, {1, 0, 651, 480}},
      {"three times", 1920, 1440, whole, {0, 0, 1920, 1440}},
      {"twice as wide, three times as tall", 1280, 1440, whole, {0, 0, 1280, 1440}},
      {"800 x 600", 800, 600, whole, {0, 0, 800, 600}},
      {"1024 x 768, shaken", 1024, 768, whole, {-2, 5, 1022, 773}},
      {"smaller than the picture", 320, 240, whole, {0, 0, 320, 240}},
      {"entirely off the window", 640, 480, whole, {700, 0, 1340, 480}},
  };
  const std::vector<uint32_t> src = sourcePicture();
  // The same vector goes into every call, so each case after the first also runs with whatever the
  // one before left in it.
  std::vector<int> columns;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A pitch wider than the window, as surfaces may have.
    const size_t pitch = size_t(c.windowW) + 8;
    std::vector<uint32_t> window(pitch * size_t(c.windowH), kUntouched);
    platform::scaleNearest(src.data(), kSrcW, c.source,
                           PixelPlane{window.data(), c.windowW, c.windowH, pitch}, c.destination,
                           columns);
    int wrong = 0;
    for (int y = 0; y < c.windowH; ++y)
      for (int x = 0; x < int(pitch); ++x) {
        // The loop covers the whole pitch, so the eight pixels beyond each window row must still
        // hold the marker.
        const uint32_t want = x < c.windowW ? expected(src, c, x, y) : kUntouched;
        const uint32_t got = window[size_t(y) * pitch + size_t(x)];
        // All wrong pixels are counted but only the first three are printed, which keeps a wholly
        // wrong picture from flooding the log.
        if (got != want && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
