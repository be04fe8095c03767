// Picture files turned into device textures: DDS (uncompressed 32, 24 and
// 16 bit, DXT1/3/5), BMP and PNG. The texture's sides are the picture's
// rounded up to powers of two, the picture in the top-left corner and the
// rest transparent black.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render_device.h"

namespace platform {

// Largest picture side accepted; anything larger is refused as damaged.
constexpr int MAX_IMAGE_SIDE = 4096;

struct LoadedImage {
  std::unique_ptr<DeviceTexture> texture;
  int pictureWidth = 0, pictureHeight = 0;
  std::string error;  // why nothing was loaded
  explicit operator bool() const { return texture != nullptr; }
};

// The file's bytes, decoded by their content.
LoadedImage decodeImage(const uint8_t* data, size_t size);

// The bytes a file is read for to know its picture's size.
constexpr size_t kPictureHeadBytes = 128;
// The longest file that a picture with this header can need; a longer one
// is refused unread.
uint64_t pictureFileLimit(const uint8_t* head, size_t size);
// A file relative to the working directory.
LoadedImage loadImageFile(const std::string& path);

// Writes ARGB pixels (rows of width) as a PNG file, for looking at a picture.
bool writePngFile(const std::string& path, const uint32_t* argb, int width, int height);

}  // namespace platform
