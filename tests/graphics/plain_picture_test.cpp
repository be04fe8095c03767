// The replay checker's picture reading without a picture library: the
// game's own 24-bit BMP copied texel for texel, DDS as everywhere, and every
// other layout refused with a reason rather than misread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_file.h"
#include "platform/render_device.h"
#include "platform/system_font.h"

namespace {

void put16(std::string& s, uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8 & 0xFF));
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A w x h BMP of the given depth and compression; pixel (x, y) has blue x,
// green y and red x + y. Rows bottom-up unless topDown.
std::string bmp(int w, int h, bool topDown, int bits = 24, uint32_t compression = 0) {
  const uint32_t rowBytes = (uint32_t(w) * uint32_t(bits / 8) + 3) & ~3u;
  std::string s = "BM";
  put32(s, 54 + rowBytes * uint32_t(h));
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, uint32_t(w));
  put32(s, topDown ? uint32_t(-h) : uint32_t(h));
  put16(s, 1);
  put16(s, uint32_t(bits));
  put32(s, compression);
  put32(s, rowBytes * uint32_t(h));
  put32(s, 2835);
  put32(s, 2835);
  put32(s, 0);
  put32(s, 0);
  for (int r = 0; r < h; ++r) {
    const int y = topDown ? r : h - 1 - r;
    const size_t start = s.size();
    for (int x = 0; x < w; ++x) {
      s.push_back(char(x));
      s.push_back(char(y));
      s.push_back(char(x + y));
      if (bits == 32) s.push_back(char(0x80));
    }
    s.append(rowBytes - (s.size() - start), '\0');
  }
  return s;
}

platform::LoadedImage decode(const std::string& bytes) {
  return platform::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(PlainPictures, TwentyFourBitBmpIsCopiedTexelForTexel) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const platform::LoadedImage img = decode(bmp(5, 3, topDown));  // rows padded by 1 byte
    ASSERT_TRUE(img) << img.error;
    EXPECT_EQ(img.pictureWidth, 5);
    EXPECT_EQ(img.pictureHeight, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(img.texture->texel(x, y), 0xFF000000u | uint32_t(x + y) << 16 | uint32_t(y) << 8 |
                                                uint32_t(x))
            << x << "," << y;
  }
}

TEST(PlainPictures, OtherLayoutsAreRefusedWithAReason) {
  std::string cut = bmp(4, 4, false);
  cut.resize(cut.size() - 1);
  std::string png = "\x89PNG\r\n\x1a\n";
  png.append(40, '\0');
  const std::string files[] = {bmp(4, 4, false, 32), bmp(4, 4, false, 24, 1), cut, png,
                               bmp(4097, 1, false), bmp(4, 4, false).substr(0, 40)};
  for (const std::string& f : files) {
    const platform::LoadedImage img = decode(f);
    EXPECT_FALSE(img);
    EXPECT_FALSE(img.error.empty());
  }
}

TEST(PlainPictures, NoFontIsLookedUpAndTextDrawsNothing) {
  platform::SystemFont font;
  EXPECT_FALSE(font.available());
  platform::RenderDevice device;
  device.beginScene();
  const std::vector<uint32_t> before(device.pixels(), device.pixels() + 640 * 480);
  font.draw(device, 10, 10, "テスト", 0xFFFFFFFF, {0, 0, 640, 480});
  device.endScene();
  EXPECT_EQ(std::vector<uint32_t>(device.pixels(), device.pixels() + 640 * 480), before);
}

}  // namespace
