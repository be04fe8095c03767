// What the picture reader asks of the backend: BMP and PNG decoding.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/image_file.h"

namespace platform {

// A BMP (png false) or PNG file's bytes as a texture. The sides are checked
// against MAX_IMAGE_SIDE from the file's own header before decoding.
LoadedImage decodeBmpOrPng(const uint8_t* data, size_t size, bool png);

}  // namespace platform
