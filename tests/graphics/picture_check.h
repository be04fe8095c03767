// Exact comparison of the 640 x 480 back buffer with an expected picture;
// on a difference both are written as PNG files for looking at.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image_file.h"

namespace picture {

// Holds expected 640 x 480 pictures in memory and checks rendered pixels against them. A test
// fills a Picture through at(), taking blended colours from the ref functions, then passes it to
// expectPicture, which tolerates no difference in any channel, alpha included.
constexpr int W = 640, H = 480;

struct Picture {
  // Alpha is forced to 255, so a background given as 0x00RRGGBB still matches opaque pixels.
  explicit Picture(uint32_t background) : px(size_t(W) * H, background | 0xFF000000u) {}
  // Rows are stored top to bottom without padding, so at(0, 1) is px[640]; coordinates are not
  // range-checked.
  uint32_t& at(int x, int y) { return px[size_t(y) * W + x]; }
  std::vector<uint32_t> px;
};

inline std::string dumpDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "vx-picture-dumps";
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Writes the picture to the dump folder; returns the file written.
inline std::string dump(const uint32_t* pixels, const std::string& name) {
  const std::string path = dumpDir() + "/" + name + ".png";
  platform::writePngFile(path, pixels, W, H);
  return path;
}

inline void expectPicture(const uint32_t* actual, const Picture& expected,
                          const std::string& name) {
  // A null buffer ends the function here, before the loop reads it.
  ASSERT_NE(actual, nullptr);
  int differences = 0;
  std::ostringstream first;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t a = actual[size_t(y) * W + x], e = expected.px[size_t(y) * W + x];
      if (a == e) continue;
      // Every difference is counted, but only the first eight in row order are listed.
      if (differences++ < 8)
        first << std::hex << " (" << std::dec << x << "," << y << ") got 0x" << std::hex << a
              << " want 0x" << e;
    }
  if (differences) {
    const std::string got = dump(actual, name + "-actual");
    const std::string want = dump(expected.px.data(), name + "-expected");
    ADD_FAILURE() << name << ": " << differences << " pixels differ:" << first.str()
                  << "\n  pictures: " << got << " " << want;
  }
}

// Reference arithmetic, written plainly: round(a * b / 255) per channel.
inline uint32_t refMul(uint32_t a, uint32_t b) { return uint32_t(std::lround(a * b / 255.0)); }
inline uint32_t refModulate(uint32_t t, uint32_t c) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) out |= refMul((t >> s) & 255, (c >> s) & 255) << s;
  return out;
}
// The result is opaque whatever d's alpha: 0x80FFFFFF over black gives 255 * 128 / 255 = 128, so
// 0xFF808080.
inline uint32_t refAlphaBlend(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  uint32_t out = 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    // The weighted sum is rounded once; rounding each product separately could be off by one.
    const double v = (((s >> sh) & 255) * a + ((d >> sh) & 255) * (255 - a)) / 255.0;
    out |= uint32_t(std::lround(v)) << sh;
  }
  return out;
}
inline uint32_t refAdd(uint32_t d, uint32_t s) {
  uint32_t out = 0xFF000000u;
  // Clamping stops a carry into the next channel: 200 + 100 gives 255. The alpha of s plays no
  // part.
  for (int sh = 0; sh < 24; sh += 8)
    out |= std::min<uint32_t>(255, ((s >> sh) & 255) + ((d >> sh) & 255)) << sh;
  return out;
}

}  // namespace picture
