// The BMP reader over any file. SDL_image, which decodes BMP behind our
// header checks, is not traced for coverage, so plain byte mutation finds
// little of it; an input whose first byte is odd is therefore read as the
// fields of a BMP file (header size, sides, bit depth, compression, palette
// count, masks, offsets), which are put together around the rest of the
// input. Any other input is the file itself with the "BM" magic in front.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/image_checks.h"
#include "platform/image_file.h"

namespace {

// Reads the input front to back; past its end every value is 0.
struct Fields {
  const uint8_t* p;
  size_t left;
  uint32_t take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes && left > 0; ++i, ++p, --left) v |= uint32_t(*p) << (8 * i);
    return v;
  }
  // One of the usual values, or now and then any value at all.
  template <size_t N>
  uint32_t pick(const uint32_t (&usual)[N], int rawBytes) {
    uint32_t choice = take(1);
    return choice < N ? usual[choice] : choice < 2 * N ? take(rawBytes) : usual[choice % N];
  }
};

void put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes && at + i < b.size(); ++i) b[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> assembled(const uint8_t* data, size_t size) {
  Fields f{data + 1, size - 1};
  static constexpr uint32_t kHeaders[] = {40, 12, 108, 124, 52, 56, 64};
  static constexpr uint32_t kBits[] = {8, 24, 4, 1, 32, 16, 0, 2};
  static constexpr uint32_t kCompression[] = {0, 1, 2, 3, 6, 4, 5};
  const uint32_t header = f.pick(kHeaders, 4);
  const int32_t width = int32_t(f.take(1) % 40) - 2, height = int32_t(f.take(1) % 40) - 20;
  const uint32_t bits = f.pick(kBits, 2), compression = f.pick(kCompression, 4);
  const uint32_t colours = f.take(1) % 3 == 0 ? f.take(4) : f.take(1);
  const uint32_t masks[4] = {f.take(4), f.take(4), f.take(4), f.take(4)};
  const uint32_t paletteEntries = f.take(1) % 64;
  const bool trueOffset = f.take(1) % 4 != 0;
  const uint32_t offsetField = f.take(4), sizeField = f.take(4), imageSize = f.take(4);

  std::vector<uint8_t> b(14 + std::min<uint32_t>(header, 256), 0);
  b[0] = 'B';
  b[1] = 'M';
  put(b, 14, header, 4);
  if (header == 12) {
    put(b, 18, uint32_t(width), 2);
    put(b, 20, uint32_t(height), 2);
    put(b, 22, 1, 2);
    put(b, 24, bits, 2);
  } else {
    put(b, 18, uint32_t(width), 4);
    put(b, 22, uint32_t(height), 4);
    put(b, 26, 1, 2);
    put(b, 28, bits, 2);
    put(b, 30, compression, 4);
    put(b, 34, imageSize, 4);
    put(b, 46, colours, 4);
    for (int i = 0; i < 4; ++i) put(b, 54 + 4 * size_t(i), masks[i], 4);
  }
  if (header == 40 && (compression == 3 || compression == 6))
    for (int i = 0; i < (compression == 6 ? 4 : 3); ++i)
      b.insert(b.end(), {uint8_t(masks[i]), uint8_t(masks[i] >> 8), uint8_t(masks[i] >> 16),
                         uint8_t(masks[i] >> 24)});
  for (uint32_t i = 0; i < paletteEntries * (header == 12 ? 3 : 4); ++i) b.push_back(uint8_t(f.take(1)));
  put(b, 10, trueOffset ? uint32_t(b.size()) : offsetField, 4);
  b.insert(b.end(), f.p, f.p + f.left);
  put(b, 2, trueOffset ? uint32_t(b.size()) : sizeField, 4);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  if (size > 0 && (data[0] & 1)) {
    file = assembled(data, size);
  } else {
    file.assign(data, data + size);
    if (file.size() >= 2) std::memcpy(file.data(), "BM", 2);
  }
  // Exactly the file's length, so a read past its end is caught.
  file.shrink_to_fit();
  fuzz::checkDecoded(platform::decodeImage(file.data(), file.size()));
  return 0;
}
