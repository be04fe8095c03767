// Block-compressed DDS pictures through libsquish.
#include "platform/common/dxt_blocks.h"

#include <squish.h>

#include <vector>

namespace platform {
namespace {
// Packs the first letter into the lowest byte, as a little-endian read of the header gives it:
// "DXT1" becomes 0x31545844.
constexpr uint32_t fourCC(const char* c) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}
}  // namespace

std::string decodeDxtBlocks(uint32_t code, const uint8_t* data, uint64_t available,
                            DeviceTexture& t, int width, int height) {
  int squishFlags;
  if (code == fourCC("DXT1")) squishFlags = squish::kDxt1;
  else if (code == fourCC("DXT3")) squishFlags = squish::kDxt3;
  else if (code == fourCC("DXT5")) squishFlags = squish::kDxt5;
  else return "DDS compression not supported";
  const uint64_t blockBytes = squishFlags == squish::kDxt1 ? 8 : 16;
  // Blocks cover 4 x 4 texels and partial ones are stored whole, so sides round up: 5 x 4 in DXT1
  // takes 2 * 1 * 8 = 16 bytes.
  const uint64_t bytes = uint64_t((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
  // DecompressImage is given no data length, so this check must come before it.
  if (available < bytes) return "DDS picture data cut short";
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  squish::DecompressImage(rgba.data(), width, height, data, squishFlags);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      // squish writes R, G, B, A bytes in rows of width; texels hold alpha in the top byte and
      // step by the texture's own width.
      t.texels()[size_t(y) * t.width() + x] =
          uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  return "";
}

}  // namespace platform
