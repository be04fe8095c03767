// Block-compressed DDS pictures are not read by the web build: the game's
// own pictures are uncompressed.
#include "platform/common/dxt_blocks.h"

namespace platform {

std::string decodeDxtBlocks(uint32_t, const uint8_t*, uint64_t, DeviceTexture&, int, int) {
  return "DDS compression not supported by the web build";
}

}  // namespace platform
