// Block-compressed DDS pictures (DXT1, DXT3, DXT5): what the picture reader
// asks of the build's block decoder.
#pragma once
#include <cstdint>
#include <string>

#include "platform/render_device.h"

namespace platform {

// Decodes width x height texels of the compression code (a DDS four-letter
// code) from data (available bytes) into the top-left of texture. "" on
// success, else why the picture cannot be read.
std::string decodeDxtBlocks(uint32_t code, const uint8_t* data, uint64_t available,
                            DeviceTexture& texture, int width, int height);

}  // namespace platform
