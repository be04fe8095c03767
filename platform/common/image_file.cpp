// Picture files: DDS read field by field here, BMP and PNG by the backend's
// picture codec.
#include "platform/image_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/common/dxt_blocks.h"
#include "platform/common/picture_codec.h"
#include "platform/files.h"

namespace platform {
namespace {

// Whole files above this are refused before reading: the largest picture
// accepted is 4096 x 4096 x 4 bytes plus its header.
constexpr uint64_t MAX_FILE_BYTES = uint64_t(MAX_IMAGE_SIDE) * MAX_IMAGE_SIDE * 4 + 4096;

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }

LoadedImage failure(std::string why) {
  LoadedImage r;
  r.error = std::move(why);
  return r;
}

bool sideOk(uint64_t side) { return side >= 1 && side <= uint64_t(MAX_IMAGE_SIDE); }

// ---- DDS ----------------------------------------------------------------

constexpr size_t DDS_HEADER = 128;  // magic and the 124-byte surface description
constexpr uint32_t DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40;


struct MaskFormat {
  uint32_t bits, r, g, b, a;
};
// The uncompressed layouts read; alpha 0 means opaque.
constexpr MaskFormat MASK_FORMATS[] = {
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},  // A8R8G8B8
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},           // X8R8G8B8
    {24, 0xFF0000, 0x00FF00, 0x0000FF, 0},                 // R8G8B8
    {16, 0xF800, 0x07E0, 0x001F, 0},                       // R5G6B5
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000},                  // A1R5G5B5
    {16, 0x7C00, 0x03E0, 0x001F, 0},                       // X1R5G5B5
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000},                  // A4R4G4B4
    {16, 0x0F00, 0x00F0, 0x000F, 0},                       // X4R4G4B4
};

// A channel under mask widened to 8 bits; an empty mask reads as opaque.
uint32_t channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 255;
  const uint32_t max = mask >> std::countr_zero(mask);
  const uint32_t v = (pixel & mask) >> std::countr_zero(mask);
  return (v * 255 + max / 2) / max;
}

LoadedImage decodeDds(const uint8_t* d, size_t size) {
  if (size < DDS_HEADER) return failure("DDS header cut short");
  if (le32(d + 4) != 124) return failure("DDS header size is not 124");
  const uint32_t flags = le32(d + 8);
  const uint32_t need = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  if ((flags & need) != need) return failure("DDS header lacks width, height or format");
  const uint32_t height = le32(d + 12), width = le32(d + 16);
  if (!sideOk(width) || !sideOk(height)) return failure("DDS picture size out of range");
  if (le32(d + 76) != 32) return failure("DDS pixel format size is not 32");
  const uint32_t pfFlags = le32(d + 80), code = le32(d + 84), bits = le32(d + 88);
  const uint8_t* data = d + DDS_HEADER;
  const uint64_t available = size - DDS_HEADER;

  LoadedImage img;
  img.texture = std::make_unique<DeviceTexture>(int(width), int(height));
  img.pictureWidth = int(width);
  img.pictureHeight = int(height);
  DeviceTexture& t = *img.texture;

  if (pfFlags & DDPF_FOURCC) {
    std::string error = decodeDxtBlocks(code, data, available, t, int(width), int(height));
    if (!error.empty()) return failure(std::move(error));
    return img;
  }

  if (!(pfFlags & DDPF_RGB)) return failure("DDS pixel format not supported");
  const uint32_t r = le32(d + 92), g = le32(d + 96), b = le32(d + 100);
  const uint32_t a = (pfFlags & DDPF_ALPHAPIXELS) ? le32(d + 104) : 0;
  const MaskFormat* format = nullptr;
  for (const MaskFormat& f : MASK_FORMATS)
    if (f.bits == bits && f.r == r && f.g == g && f.b == b && f.a == a) format = &f;
  if (!format) return failure("DDS pixel layout not supported");
  // Rows are packed at whole bytes per pixel; the pitch field is not trusted.
  const uint64_t bytesPerPixel = bits / 8, pitch = uint64_t(width) * bytesPerPixel;
  if (available < pitch * height) return failure("DDS picture data cut short");
  // 8-bit channels in the texel order need no widening: A8R8G8B8 rows are
  // copied as they are, X8R8G8B8 ones with the alpha set.
  if (bits == 32 && format->r == 0x00FF0000 && format->g == 0x0000FF00 && format->b == 0xFF) {
    const uint32_t alpha = format->a == 0 ? 0xFF000000u : 0;
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = data + y * pitch;
      uint32_t* out = t.texels() + size_t(y) * t.width();
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, row, size_t(width) * 4);
        if (alpha)
          for (uint32_t x = 0; x < width; ++x) out[x] |= alpha;
      } else {
        for (uint32_t x = 0; x < width; ++x) out[x] = le32(row + 4 * x) | alpha;
      }
    }
    return img;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = data + y * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + x * bytesPerPixel;
      const uint32_t v = bytesPerPixel == 4   ? le32(p)
                         : bytesPerPixel == 3 ? (p[0] | p[1] << 8 | uint32_t(p[2]) << 16)
                                              : le16(p);
      t.texels()[size_t(y) * t.width() + x] = channel(v, format->a) << 24 |
                                              channel(v, format->r) << 16 |
                                              channel(v, format->g) << 8 | channel(v, format->b);
    }
  }
  return img;
}

}  // namespace

uint64_t pictureFileLimit(const uint8_t* d, size_t size) {
  // A header that does not parse allows only itself; decoding then says why.
  uint64_t limit = std::min<uint64_t>(size, kPictureHeadBytes);
  uint64_t w = 0, h = 0;
  if (size >= DDS_HEADER && std::memcmp(d, "DDS ", 4) == 0) {
    w = le32(d + 16);
    h = le32(d + 12);
    if (sideOk(w) && sideOk(h)) {
      // The largest layout (32 bits a pixel), with room for a chain of
      // smaller levels after it, which is a third of the first.
      limit = DDS_HEADER + w * h * 4 * 2;
    }
  } else if (size >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
    if (pictureHeaderSize(d, size, true, w, h) && sideOk(w) && sideOk(h)) {
      // Rows of 16-bit RGBA with their filter byte, stored without
      // compression at worst, plus room for the other chunks.
      const uint64_t raw = h * (1 + w * 8);
      limit = raw + raw / 64 + (1u << 20);
    }
  } else if (size >= 2 && std::memcmp(d, "BM", 2) == 0) {
    // 32 bits a pixel at most, after headers, masks and a palette.
    if (pictureHeaderSize(d, size, false, w, h) && sideOk(w) && sideOk(h)) limit = w * h * 4 + 65536;
  }
  return std::min(limit, MAX_FILE_BYTES);
}

LoadedImage decodeImage(const uint8_t* data, size_t size) {
  if (!data || size < 4) return failure("file too short for a picture");
  if (size > MAX_FILE_BYTES) return failure("file too large for a picture");
  if (std::memcmp(data, "DDS ", 4) == 0) return decodeDds(data, size);
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
    return decodeBmpOrPng(data, size, true);
  if (std::memcmp(data, "BM", 2) == 0) return decodeBmpOrPng(data, size, false);
  return failure("not a DDS, BMP or PNG file");
}

LoadedImage loadImageFile(const std::string& path) {
  // The header first, then the whole file up to the size that header allows.
  platform::ReadFailure why = platform::ReadFailure::None;
  auto head = platform::readFileStart(path, kPictureHeadBytes, &why);
  if (!head) return failure(path + ": " + platform::readFailureText(why));
  auto bytes = platform::readFile(path, pictureFileLimit(head->data(), head->size()), &why);
  if (!bytes) return failure(path + ": " + platform::readFailureText(why));
  return decodeImage(bytes->data(), bytes->size());
}

namespace {
uint32_t headerLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t headerLe16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t headerBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
}  // namespace

bool pictureHeaderSize(const uint8_t* d, size_t size, bool png, uint64_t& w, uint64_t& h) {
  if (png) {
    if (size < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    w = headerBe32(d + 16);
    h = headerBe32(d + 20);
    return true;
  }
  if (size < 26) return false;
  if (headerLe32(d + 14) == 12) {  // the old core header with 16-bit sides
    w = headerLe16(d + 18);
    h = headerLe16(d + 20);
    return true;
  }
  const int32_t sw = int32_t(headerLe32(d + 18)), sh = int32_t(headerLe32(d + 22));
  w = sw < 0 ? uint64_t(-int64_t(sw)) : uint64_t(sw);
  h = sh < 0 ? uint64_t(-int64_t(sh)) : uint64_t(sh);
  return true;
}

}  // namespace platform
