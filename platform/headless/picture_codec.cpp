// BMP and PNG pictures for a run that never looks at pixels (the ranking
// server's replay checks): a transparent texture of the picture's own size,
// read from its header, so the game loads and plays exactly as it does with
// the pictures decoded.
#include "platform/common/picture_codec.h"

namespace platform {

LoadedImage decodeBmpOrPng(const uint8_t* d, size_t size, bool png) {
  LoadedImage img;
  uint64_t w = 0, h = 0;
  if (!pictureHeaderSize(d, size, png, w, h)) {
    img.error = "picture header cut short";
    return img;
  }
  if (w < 1 || h < 1 || w > uint64_t(MAX_IMAGE_SIDE) || h > uint64_t(MAX_IMAGE_SIDE)) {
    img.error = "picture size out of range";
    return img;
  }
  img.texture = std::make_unique<DeviceTexture>(int(w), int(h));
  img.pictureWidth = int(w);
  img.pictureHeight = int(h);
  return img;
}

bool writePngFile(const std::string&, const uint32_t*, int, int) { return false; }

}  // namespace platform
