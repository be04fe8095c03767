// Pictures without an image library, for the programs that draw the game's
// frames without SDL (vx-replay --picture, the web build's viewer): BMP
// pictures of the game's own form read here (uncompressed 24-bit, the logo's,
// rows bottom-up or top-down, opaque); other BMP forms and PNG are refused
// with a reason. Pictures are written as plain PNG files.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/picture_codec.h"
#include "platform/files.h"

namespace platform {
namespace {

LoadedImage failure(std::string why) {
  LoadedImage r;
  r.error = std::move(why);
  return r;
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

LoadedImage decodeBmpOrPng(const uint8_t* d, size_t size, bool png) {
  if (png) return failure("PNG pictures are not read without an image library");
  uint64_t w = 0, h = 0;
  if (!pictureHeaderSize(d, size, false, w, h) || size < 54) return failure("picture header cut short");
  if (le32(d + 14) < 40) return failure("BMP core headers are not read without an image library");
  const int32_t height = int32_t(le32(d + 22));
  const bool topDown = height < 0;
  if (w < 1 || h < 1 || w > uint64_t(MAX_IMAGE_SIDE) || h > uint64_t(MAX_IMAGE_SIDE))
    return failure("picture size out of range");
  if (le16(d + 26) != 1 || le16(d + 28) != 24 || le32(d + 30) != 0)
    return failure("only uncompressed 24-bit BMP pictures are read without an image library");
  const uint64_t offset = le32(d + 10);
  const uint64_t stride = (w * 3 + 3) / 4 * 4;
  if (offset > size || (size - offset) / stride < h) return failure("BMP picture data cut short");
  LoadedImage img;
  img.texture = std::make_unique<DeviceTexture>(int(w), int(h));
  img.pictureWidth = int(w);
  img.pictureHeight = int(h);
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* row = d + offset + (topDown ? y : h - 1 - y) * stride;
    uint32_t* out = img.texture->texels() + size_t(y) * img.texture->width();
    for (uint64_t x = 0; x < w; ++x)
      out[x] = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 |
               row[3 * x];
  }
  return img;
}

namespace {

uint32_t crc32(const uint8_t* d, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= d[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& body) {
  be32(out, uint32_t(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), kind, kind + 4);
  out.insert(out.end(), body.begin(), body.end());
  be32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

// RGBA rows without filtering in stored (uncompressed) deflate blocks: a
// plain PNG for looking at a picture, written without an image library.
bool writePngFile(const std::string& path, const uint32_t* argb, int width, int height) {
  if (!argb || width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
    return false;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (1 + size_t(width) * 4));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[size_t(y) * width + x];
      raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, b << 16 | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  be32(header, uint32_t(width));
  be32(header, uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return replaceFile(path, png);
}

}  // namespace platform
