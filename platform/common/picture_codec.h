// What the picture reader asks of the backend: BMP and PNG decoding.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/image_file.h"

namespace platform {

// A BMP (png false) or PNG file's bytes as a texture. The sides are checked
// against MAX_IMAGE_SIDE from the file's own header before decoding.
LoadedImage decodeBmpOrPng(const uint8_t* data, size_t size, bool png);

// The picture's sides from a BMP or PNG file's own header; false when the
// header is cut short.
bool pictureHeaderSize(const uint8_t* data, size_t size, bool png, uint64_t& width, uint64_t& height);

}  // namespace platform
