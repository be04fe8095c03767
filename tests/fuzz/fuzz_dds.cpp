// The DDS reader over any file: the magic replaces the first bytes of every
// input, so every try reaches the header checks, pixel layouts and DXT blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/image_checks.h"
#include "platform/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input's length, so a read past the end of the file is caught.
  std::vector<uint8_t> file(data, data + size);
  if (file.size() >= 4) std::memcpy(file.data(), "DDS ", 4);
  fuzz::checkDecoded(platform::decodeImage(file.data(), file.size()));
  return 0;
}
