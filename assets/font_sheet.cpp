// The bitmap font: white glyphs whose alpha is the coverage, so the game's
// vertex colour tints them.
#include "assets/glyphs.h"
#include "assets/sheets.h"

#include <algorithm>
#include <cmath>

namespace datagen {

const std::vector<std::string>& monoBoldFonts() {
  static const std::vector<std::string> families = {"DejaVu Sans Mono"};
  return families;
}

namespace {

// Row 2 of both fonts; the small font adds the last three.
const std::string kRow2 = " 0123456789+-*/:._()[]!?><";
const std::string kRow2SmallExtra = "{}@";

// Pixel size whose capitals and descenders fit the cell.
struct CellStyle {
  int cell;
  int pixelSize;
  int baseline;
  bool crisp;
};

void drawCell(Picture& sheet, FontFace& font, const CellStyle& st, char ch, int left, int top) {
  Mask m(st.cell, st.cell);
  GlyphBox box = font.measure(ch, st.crisp);
  // Centre the ink horizontally so narrow glyphs do not lean left.
  int inkWidth = box.right - box.left;
  int pen = (st.cell - inkWidth) / 2 - box.left;
  if (inkWidth <= 0) pen = 0;
  // Lift glyphs that reach below the cell ("_" in the small font).
  int baseline = std::min(st.baseline, st.cell - box.bottom);
  font.draw(m, ch, pen, baseline, st.crisp);
  for (int y = 0; y < st.cell; ++y)
    for (int x = 0; x < st.cell; ++x) {
      float c = m.at(x, y);
      // Tiny glyphs: firmer edges so strokes do not fade to grey.
      if (st.crisp) c = std::clamp((c - 0.1f) * 1.5f, 0.0f, 1.0f);
      if (c > 0.0f) sheet.at(left + x, top + y) = rgb(1, 1, 1, c);
    }
}

// A fever digit: bold, with a thin dark rim so it reads over the bright field.
void drawFeverDigit(Picture& sheet, FontFace& font, char ch, int left, int top) {
  const int w = 32, h = 64;
  Mask m(w, h);
  GlyphBox box = font.measure(ch);
  int pen = (w - (box.right - box.left)) / 2 - box.left;
  int baseline = (h - (box.bottom - box.top)) / 2 - box.top;
  font.draw(m, ch, pen, baseline);
  Mask rim = dilate(m, 1.5f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float ink = m.at(x, y), edge = rim.at(x, y);
      if (edge <= 0.0f) continue;
      // Lighter at the top, like a lit face; the tint colours it.
      float shade = 1.0f - 0.18f * float(y) / float(h);
      Rgba px = rgb(0.15f, 0.15f, 0.2f, edge * 0.85f);
      float a = ink + px.a * (1.0f - ink);
      float mixv = a > 0 ? ink / a : 0.0f;
      float v = shade * mixv + 0.15f * (1.0f - mixv);
      sheet.at(left + x, top + y) = rgb(v, v, std::min(1.0f, v + 0.05f * (1.0f - mixv)), a);
    }
}

}  // namespace

Picture makeFontSheet() {
  Picture sheet(512, 512);
  FontFace font(monoBoldFonts());

  // Monospaced glyphs are narrow for a square cell; widen them to the
  // broad letters of arcade screens.
  const CellStyle large{16, 16, 13, false};
  font.setPixelSize(large.pixelSize);
  font.setStretch(1.35f);
  for (int c = 0; c < 26; ++c) {
    drawCell(sheet, font, large, char('A' + c), 17 * c, 0);
    drawCell(sheet, font, large, char('a' + c), 17 * c, 17);
    drawCell(sheet, font, large, kRow2[c], 17 * c, 34);
  }

  const CellStyle small{8, 9, 7, true};
  font.setPixelSize(small.pixelSize);
  font.setStretch(1.2f);
  const std::string row2 = kRow2 + kRow2SmallExtra;
  for (int c = 0; c < 26; ++c) {
    drawCell(sheet, font, small, char('A' + c), 9 * c, 64);
    drawCell(sheet, font, small, char('a' + c), 9 * c, 64 + 9);
  }
  for (int c = 0; c < int(row2.size()); ++c) drawCell(sheet, font, small, row2[c], 9 * c, 64 + 18);

  // Tall digits, like a scoreboard's.
  font.setPixelSize(46);
  font.setStretch(0.95f, 1.55f);
  for (int d = 0; d < 10; ++d) drawFeverDigit(sheet, font, char('0' + d), 32 * d, 256);
  return sheet;
}

}  // namespace datagen
