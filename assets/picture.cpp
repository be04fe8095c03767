/*
 * Holds the picture operations and the writers for DDS, BMP and PNG. Drawing works on float
 * channels with straight alpha, that is, colours not multiplied by it. Each writer calls toArgb to
 * get packed 8-bit pixels, assembles the whole file in a string and hands it to writeFile, so a
 * file is opened only once its contents are complete. The writers differ in byte order, row order
 * and what they do with alpha.
 */
#include "assets/picture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace datagen {

Picture::Picture(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Source-over blending that also works on a clear background. Half coverage of white on a clear
// pixel gives alpha 0.5 and still pure white; on opaque black it gives alpha 1 and mid grey.
// Pixels outside are ignored, so callers need not clip.
void Picture::blend(int x, int y, Rgba c, float coverage) {
  if (!inside(x, y)) return;
  float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  Rgba& d = at(x, y);
  float oa = sa + d.a * (1.0f - sa);
  if (oa <= 0.0f) return;
  // Dividing by the resulting alpha turns the weighted sum back into a straight colour; without
  // it, soft edges on a clear background would darken.
  auto mix = [&](float s, float dv) { return (s * sa + dv * d.a * (1.0f - sa)) / oa; };
  d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), oa};
}

// Replaces pixels, alpha included, instead of blending. Right and bottom are exclusive, and the
// rectangle is cut to the picture.
void Picture::fillRect(int left, int top, int right, int bottom, Rgba c) {
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) at(x, y) = c;
}

// Copies alpha as well, so clear source pixels erase what was there. Parts that do not fit are
// left out.
void Picture::paste(const Picture& src, int x0, int y0) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (inside(x0 + x, y0 + y)) at(x0 + x, y0 + y) = src.at(x, y);
}

// Clamps before rounding, since a value outside 0..1 would wrap in the byte. 0.5 becomes 128.
uint8_t toByte(float v) {
  float c = std::clamp(v, 0.0f, 1.0f);
  return static_cast<uint8_t>(std::lround(c * 255.0f));
}

// Keeps the order of pixels_, which the BMP and PNG writers index as y * width + x.
std::vector<uint32_t> Picture::toArgb() const {
  std::vector<uint32_t> out;
  out.reserve(pixels_.size());
  for (const Rgba& p : pixels_)
    out.push_back(uint32_t(toByte(p.a)) << 24 | uint32_t(toByte(p.r)) << 16 |
                  uint32_t(toByte(p.g)) << 8 | toByte(p.b));
  return out;
}

namespace {

// Low byte first, as DDS and BMP need: 0x1234 is stored as 34 12.
void put16(std::string& s, uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8 & 0xFF));
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
// High byte first, the order PNG uses for sizes and checksums.
void put32be(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(v >> shift & 0xFF));
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return static_cast<bool>(f);
}

}  // namespace

bool writeDds(const Picture& pic, const std::string& path) {
  // The plain uncompressed A8R8G8B8 layout every DDS reader understands.
  constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000;
  constexpr uint32_t kAlphaPixels = 0x1, kRgb = 0x40, kTexture = 0x1000;
  std::string s = "DDS ";
  // Counts the header without the four magic bytes, so pixels start at byte 128. Fields have no
  // names in the file; their order and number must stay as they are.
  put32(s, 124);
  put32(s, kCaps | kHeight | kWidth | kPitch | kPixelFormat);
  put32(s, uint32_t(pic.height()));
  put32(s, uint32_t(pic.width()));
  put32(s, uint32_t(pic.width()) * 4);  // pitch
  put32(s, 0);                          // depth
  put32(s, 0);                          // mip levels
  for (int i = 0; i < 11; ++i) put32(s, 0);
  put32(s, 32);  // pixel format size
  put32(s, kRgb | kAlphaPixels);
  put32(s, 0);  // four-cc
  put32(s, 32);
  // Red, green, blue and alpha masks for the layout toArgb packs. With put32 the bytes of a pixel
  // land as blue, green, red, alpha.
  put32(s, 0x00FF0000);
  put32(s, 0x0000FF00);
  put32(s, 0x000000FF);
  put32(s, 0xFF000000);
  put32(s, kTexture);
  for (int i = 0; i < 4; ++i) put32(s, 0);  // caps2..4, reserved
  for (uint32_t px : pic.toArgb()) put32(s, px);
  return writeFile(path, s);
}

bool writeBmp(const Picture& pic, const std::string& path) {
  // 24-bit, bottom-up rows, each padded to four bytes.
  const uint32_t rowBytes = (uint32_t(pic.width()) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * uint32_t(pic.height());
  std::string s = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixels.
  put32(s, 54 + dataBytes);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, uint32_t(pic.width()));
  put32(s, uint32_t(pic.height()));
  put16(s, 1);
  put16(s, 24);
  put32(s, 0);  // no compression
  put32(s, dataBytes);
  put32(s, 2835);  // 72 dpi
  put32(s, 2835);
  put32(s, 0);
  put32(s, 0);
  const std::vector<uint32_t> argb = pic.toArgb();
  // A positive height in the header means the bottom row comes first.
  for (int y = pic.height() - 1; y >= 0; --y) {
    size_t start = s.size();
    for (int x = 0; x < pic.width(); ++x) {
      uint32_t px = argb[size_t(y) * pic.width() + x];
      // Blue, green, red; alpha is dropped without mixing in any background.
      s.push_back(char(px & 0xFF));
      s.push_back(char(px >> 8 & 0xFF));
      s.push_back(char(px >> 16 & 0xFF));
    }
    // Adds 0 to 3 zero bytes: a width of 5 has 15 bytes of colour and a rowBytes of 16.
    s.append(rowBytes - (s.size() - start), '\0');
  }
  return writeFile(path, s);
}

bool writePng(const Picture& pic, const std::string& path, bool withAlpha) {
  // RGB or RGBA rows, each with filter type 0, in one zlib stream.
  std::string raw;
  const std::vector<uint32_t> argb = pic.toArgb();
  for (int y = 0; y < pic.height(); ++y) {
    raw.push_back('\0');
    for (int x = 0; x < pic.width(); ++x) {
      uint32_t px = argb[size_t(y) * pic.width() + x];
      raw.push_back(char(px >> 16 & 0xFF));
      raw.push_back(char(px >> 8 & 0xFF));
      raw.push_back(char(px & 0xFF));
      if (withAlpha) raw.push_back(char(px >> 24 & 0xFF));
    }
  }
  // compressBound gives the largest size the result can have. compress2 then replaces packedSize
  // with the real one, and the buffer must be cut to it before it becomes a chunk.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packedSize);

  std::string s = "\x89PNG\r\n\x1a\n";
  // The length counts the body alone, while the checksum covers type and body, which is why the
  // two are joined first.
  auto chunk = [&s](const char* type, const std::string& body) {
    put32be(s, uint32_t(body.size()));
    std::string typed = std::string(type, 4) + body;
    s += typed;
    put32be(s, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  };
  std::string ihdr;
  put32be(ihdr, uint32_t(pic.width()));
  put32be(ihdr, uint32_t(pic.height()));
  // 8 bits a channel, RGB (2) or RGBA (6), no interlace.
  ihdr += std::string(withAlpha ? "\x08\x06\x00\x00\x00" : "\x08\x02\x00\x00\x00", 5);
  // PNG requires IHDR first and IEND last.
  chunk("IHDR", ihdr);
  chunk("IDAT", packed);
  chunk("IEND", "");
  return writeFile(path, s);
}

}  // namespace datagen
