// A picture sheet under construction: straight (not premultiplied) RGBA in
// floating point, 0..1, written out as 8-bit files at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

class Picture {
 public:
  Picture(int width, int height, Rgba fill = {});

  int width() const { return width_; }
  int height() const { return height_; }

  Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Source-over of one colour with an extra coverage factor.
  void blend(int x, int y, Rgba c, float coverage = 1.0f);
  void fillRect(int left, int top, int right, int bottom, Rgba c);
  // Copies `src` into this picture at (x, y), replacing what is there.
  void paste(const Picture& src, int x, int y);

  // 8-bit ARGB in the order of the rows, top row first.
  std::vector<uint32_t> toArgb() const;

 private:
  int width_, height_;
  std::vector<Rgba> pixels_;
};

// One 8-bit channel from 0..1, clamped and rounded.
uint8_t toByte(float v);

// The file forms the game reads; each returns false when the file cannot be
// written.
bool writeDds(const Picture& pic, const std::string& path);
bool writeBmp(const Picture& pic, const std::string& path);
// PNG as 8-bit RGB, or RGBA with withAlpha (an icon's clear corners).
bool writePng(const Picture& pic, const std::string& path, bool withAlpha = false);

}  // namespace datagen
