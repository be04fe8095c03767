// Glyph coverage from a TrueType font, and the small set of mask operations
// the sheets use for outlines, glows and shadows.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace datagen {

// A coverage map, 0..1 per pixel.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> v;
  Mask() = default;
  Mask(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0f) {}
  float at(int x, int y) const {
    return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : v[size_t(y) * width + x];
  }
  float& ref(int x, int y) { return v[size_t(y) * width + x]; }
};

// Largest value within `radius` pixels (a round brush): a hard outline.
Mask dilate(const Mask& m, float radius);
// Box blur repeated three times, close to a Gaussian of the given radius.
Mask blur(const Mask& m, int radius);

struct GlyphBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // ink extent relative to the pen, y down
  int advance = 0;
};

class FontFace {
 public:
  // Opens the bold face of the first family of `candidates` that is installed;
  // throws std::runtime_error naming every family looked for when none is.
  explicit FontFace(const std::vector<std::string>& candidates);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& path() const { return path_; }
  void setPixelSize(int pixels);
  // Widens or heightens (above 1) every glyph drawn from now on.
  void setStretch(float horizontal, float vertical = 1.0f);
  // `crisp` hints fully for tiny sizes; otherwise light hinting.
  GlyphBox measure(char32_t ch, bool crisp = false);
  // Adds the glyph's coverage into `mask` with the pen at (penX, baseline).
  void draw(Mask& mask, char32_t ch, int penX, int baseline, bool crisp = false);
  // Whole string, no kerning; returns the pen position after it.
  int drawString(Mask& mask, const std::string& text, int penX, int baseline, int tracking = 0);
  int stringWidth(const std::string& text, int tracking = 0);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace datagen
