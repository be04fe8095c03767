// The Japanese system font: a Gothic TrueType font found through fontconfig,
// rendered into cached ARGB images and drawn by the render device.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render_device.h"

namespace platform {

class SystemFont {
 public:
  // Looks up family (a Japanese Gothic) through fontconfig when first used;
  // without one, available() is false and drawing does nothing.
  explicit SystemFont(const std::string& family = "IPAGothic");
  ~SystemFont();
  SystemFont(const SystemFont&) = delete;
  SystemFont& operator=(const SystemFont&) = delete;

  // Looks the font up and opens it at the selected height on a thread of
  // its own, so the first line drawn does not wait for the lookup (tens of
  // milliseconds with fontconfig). Text drawn before that is done waits for
  // it; calls after the first do nothing.
  void prepare();
  bool available() const;
  const std::string& fontFile() const;
  // Pixel height of the lines drawn from now on.
  void select(int height);
  int height() const;
  // UTF-8 text with its top-left corner at (x, y), one line, tinted with the
  // ARGB colour, drawn only inside clip.
  void draw(RenderDevice& device, int x, int y, const std::string& text, uint32_t colour,
            PixelRect clip);
  // Rendered pictures kept for reuse (tests).
  size_t cachedCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
