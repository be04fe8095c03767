// What a decoded picture promises, whatever file it came from.
#pragma once
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/image_file.h"

namespace fuzz {

inline bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A picture within the accepted sides, in the top-left corner of a texture
// whose sides are the next powers of two, the rest transparent black; or no
// texture and a reason.
inline void checkDecoded(const platform::LoadedImage& image) {
  if (!image) {
    FUZZ_CHECK(!image.error.empty());
    return;
  }
  const int w = image.pictureWidth, h = image.pictureHeight;
  FUZZ_CHECK(w >= 1 && w <= platform::MAX_IMAGE_SIDE && h >= 1 && h <= platform::MAX_IMAGE_SIDE);
  const platform::DeviceTexture& t = *image.texture;
  FUZZ_CHECK(powerOfTwo(t.width()) && t.width() >= w && t.width() < 2 * w);
  FUZZ_CHECK(powerOfTwo(t.height()) && t.height() >= h && t.height() < 2 * h);
  for (int y = 0; y < t.height(); ++y)
    for (int x = y < h ? w : 0; x < t.width(); ++x) FUZZ_CHECK(t.texel(x, y) == 0);
}

}  // namespace fuzz
