// BMP files for the replay checker, read here without a picture library:
// the plain uncompressed 24-bit layout the game's data uses, each pixel
// copied straight into the texel; PNG and other BMP layouts are refused.
#include <cstring>

#include "platform/common/picture_codec.h"

namespace platform {
namespace {

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }

LoadedImage failure(std::string why) {
  LoadedImage r;
  r.error = std::move(why);
  return r;
}

}  // namespace

LoadedImage decodeBmpOrPng(const uint8_t* d, size_t size, bool png) {
  if (png) return failure("PNG pictures are not read here");
  if (size < 54) return failure("picture header cut short");
  const uint32_t dataOffset = le32(d + 10), headerSize = le32(d + 14);
  if (headerSize < 40) return failure("BMP layout not read here");
  const int32_t w = int32_t(le32(d + 18)), h = int32_t(le32(d + 22));
  if (le16(d + 26) != 1 || le16(d + 28) != 24 || le32(d + 30) != 0)
    return failure("BMP layout not read here (only uncompressed 24-bit)");
  const uint64_t height = h < 0 ? uint64_t(-int64_t(h)) : uint64_t(h);
  if (w < 1 || w > MAX_IMAGE_SIDE || height < 1 || height > uint64_t(MAX_IMAGE_SIDE))
    return failure("picture size out of range");
  const uint64_t rowBytes = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
  if (dataOffset > size || size - dataOffset < rowBytes * height)
    return failure("picture data cut short");
  LoadedImage img;
  img.texture = std::make_unique<DeviceTexture>(w, int(height));
  img.pictureWidth = w;
  img.pictureHeight = int(height);
  for (uint64_t y = 0; y < height; ++y) {
    // Rows run bottom-up unless the height is negative.
    const uint8_t* row = d + dataOffset + (h < 0 ? y : height - 1 - y) * rowBytes;
    uint32_t* out = img.texture->texels() + size_t(y) * img.texture->width();
    for (int32_t x = 0; x < w; ++x, row += 3)
      out[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
  }
  return img;
}

bool writePngFile(const std::string&, const uint32_t*, int, int) { return false; }

}  // namespace platform
