/*
 * Turns characters into coverage masks with FreeType and grows or softens such masks. FontFace
 * finds a font file, keeps it open for its lifetime and renders one glyph at a time into the
 * face's single glyph slot, which measure and draw read right after loading. Pixel size and
 * stretch are state of the face, so callers set them before measuring and keep them unchanged
 * until the matching draw.
 */
#include "assets/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/font_lookup.h"

namespace datagen {

// Writes to a separate mask so that grown pixels do not grow again. With radius 1.5 the brush
// weighs 1 at distances 0 and 1, about 0.59 on the diagonal and 0 at distance 2, so rounding the
// radius up covers its whole reach.
Mask dilate(const Mask& m, float radius) {
  Mask out(m.width, m.height);
  const int r = int(std::ceil(radius));
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      float best = 0.0f;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          float d = std::sqrt(float(dx * dx + dy * dy));
          float reach = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);  // soft brush edge
          if (reach > 0.0f) best = std::max(best, m.at(x + dx, y + dy) * reach);
        }
      out.ref(x, y) = best;
    }
  return out;
}

// Each pass averages rows, then columns, which equals a square box at less cost. With radius 2 a
// lone 1.0 becomes 0.2 and then 0.04. Pixels outside count as 0, so ink near the border fades;
// three passes spread it by up to 3 * radius.
Mask blur(const Mask& m, int radius) {
  Mask cur = m;
  for (int pass = 0; pass < 3; ++pass) {
    Mask h(cur.width, cur.height), o(cur.width, cur.height);
    const float n = float(2 * radius + 1);
    for (int y = 0; y < cur.height; ++y)
      for (int x = 0; x < cur.width; ++x) {
        float s = 0.0f;
        for (int d = -radius; d <= radius; ++d) s += cur.at(x + d, y);
        h.ref(x, y) = s / n;
      }
    for (int y = 0; y < cur.height; ++y)
      for (int x = 0; x < cur.width; ++x) {
        float s = 0.0f;
        for (int d = -radius; d <= radius; ++d) s += h.at(x, y + d);
        o.ref(x, y) = s / n;
      }
    cur = std::move(o);
  }
  return cur;
}

struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

FontFace::FontFace(const std::vector<std::string>& candidates) : impl_(std::make_unique<Impl>()) {
  std::string tried;
  for (const std::string& family : candidates) {
    tried += "\n  " + family + " Bold";
    path_ = platform::findFontFile(family, true);
    if (!path_.empty()) break;
  }
  if (path_.empty())
    throw std::runtime_error("no usable font installed (install fonts-dejavu-core); looked for:" + tried);
  if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType failed to start");
  if (FT_New_Face(impl_->library, path_.c_str(), 0, &impl_->face) != 0) {
    // The destructor does not run when a constructor throws, so the library has to be released
    // here.
    FT_Done_FreeType(impl_->library);
    throw std::runtime_error("FreeType cannot read the font " + path_);
  }
}

FontFace::~FontFace() {
  // The face belongs to the library and goes first.
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->library);
}

// A width of 0 tells FreeType to use the height for both.
void FontFace::setPixelSize(int pixels) { FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(pixels)); }

void FontFace::setStretch(float horizontal, float vertical) {
  // FreeType takes 16.16 fixed point, where 65536 stands for 1.0. The matrix stays in force for
  // later loads, also after a change of pixel size.
  FT_Matrix m{FT_Fixed(horizontal * 65536.0f), 0, 0, FT_Fixed(vertical * 65536.0f)};
  FT_Set_Transform(impl_->face, &m, nullptr);
}

namespace {
FT_Int32 loadFlags(bool crisp) {
  return FT_LOAD_RENDER | (crisp ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_LIGHT);
}
}  // namespace

// Needs the same crisp value as the draw that follows, because hinting changes the bitmap. A glyph
// that fails to load gives an all-zero box.
GlyphBox FontFace::measure(char32_t ch, bool crisp) {
  GlyphBox box;
  if (FT_Load_Char(impl_->face, ch, loadFlags(crisp)) != 0) return box;
  FT_GlyphSlot g = impl_->face->glyph;
  box.left = g->bitmap_left;
  // bitmap_top counts upwards from the baseline, hence the sign: a value of 12 with 12 rows gives
  // top -12 and bottom 0.
  box.top = -g->bitmap_top;
  box.right = box.left + int(g->bitmap.width);
  box.bottom = box.top + int(g->bitmap.rows);
  // The advance is in 1/64 pixel, so 640 means 10.
  box.advance = int(g->advance.x >> 6);
  return box;
}

void FontFace::draw(Mask& mask, char32_t ch, int penX, int baseline, bool crisp) {
  if (FT_Load_Char(impl_->face, ch, loadFlags(crisp)) != 0) return;
  FT_GlyphSlot g = impl_->face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  for (unsigned row = 0; row < bm.rows; ++row)
    for (unsigned col = 0; col < bm.width; ++col) {
      int x = penX + g->bitmap_left + int(col), y = baseline - g->bitmap_top + int(row);
      if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
      const unsigned char* line = bm.buffer + row * unsigned(bm.pitch);
      float c = bm.pixel_mode == FT_PIXEL_MODE_MONO ? float(line[col / 8] >> (7 - col % 8) & 1) : line[col] / 255.0f;
      float& d = mask.ref(x, y);
      // Adding with a cap lets glyphs overlap, as they may with negative tracking.
      d = std::min(1.0f, d + c);
    }
}

int FontFace::drawString(Mask& mask, const std::string& text, int penX, int baseline, int tracking) {
  for (unsigned char ch : text) {
    draw(mask, ch, penX, baseline);
    penX += measure(ch).advance + tracking;
  }
  return penX;
}

int FontFace::stringWidth(const std::string& text, int tracking) {
  int w = 0;
  for (unsigned char ch : text) w += measure(ch).advance + tracking;
  // Drops the tracking after the last character: three advances of 10 with tracking 2 give 34,
  // while drawString moves the pen by 36.
  return text.empty() ? 0 : w - tracking;
}

}  // namespace datagen
