/*
 * Builds one picture that shows the art sheets in a row and, below them, three 640 x 480 mock
 * screens put together from those sheets. makeContactSheet works out the output size first, copies
 * the sheets in from left to right and then pastes the screens. Each screen function fills its own
 * Screen from back to front, since later draws cover or brighten earlier ones, and returns the
 * finished picture. The source rectangles are fixed numbers that have to agree with the cells the
 * sheet makers paint.
 */
#include "assets/contact_sheet.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace datagen {

namespace {

// Half-open pixel bounds: right and bottom lie one past the last pixel, so right - left is the
// width.
struct Rect {
  int left, top, right, bottom;
};

// A 640 x 480 screen with the game's way of drawing: nearest texel, colour
// modulated, normal or additive blending.
class Screen {
 public:
  explicit Screen(Rgba clear) : pic(640, 480, clear) {}
  Picture pic;

  // Walks the destination pixels and looks up a texel for each, so enlarging leaves no holes. argb
  // holds alpha in the top byte, then red, green and blue. Additive mode uses neither the texel's
  // alpha nor that of argb; brightness comes from the colours alone.
  void draw(const Picture& tex, Rect src, int x, int y, uint32_t argb, bool additive = false, float scale = 1.0f) {
    const float cr = float(argb >> 16 & 0xFF) / 255.0f, cg = float(argb >> 8 & 0xFF) / 255.0f,
                cb = float(argb & 0xFF) / 255.0f, ca = float(argb >> 24) / 255.0f;
    const int w = int(float(src.right - src.left) * scale), h = int(float(src.bottom - src.top) * scale);
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx) {
        // At scale 2 a 64-pixel source covers 128 pixels, and dx 127 reads column 63. The min
        // keeps a rounded division from reaching into the neighbouring cell.
        int sx = src.left + std::min(int(float(dx) / scale), src.right - src.left - 1);
        int sy = src.top + std::min(int(float(dy) / scale), src.bottom - src.top - 1);
        // Pixels off the screen are dropped one by one, which lets callers pass negative positions
        // such as the wall glow at x = -16.
        if (!tex.inside(sx, sy) || !pic.inside(x + dx, y + dy)) continue;
        const Rgba& t = tex.at(sx, sy);
        if (additive) {
          Rgba& d = pic.at(x + dx, y + dy);
          d.r = std::min(1.0f, d.r + t.r * cr);
          d.g = std::min(1.0f, d.g + t.g * cg);
          d.b = std::min(1.0f, d.b + t.b * cb);
        } else {
          pic.blend(x + dx, y + dy, rgb(t.r * cr, t.g * cg, t.b * cb, t.a * ca));
        }
      }
  }

  // Takes one step per pixel of the longer axis, so the line has no gaps. The end point is left
  // out: from y 0 to 480 it fills rows 0 to 479.
  void line(int x1, int y1, int x2, int y2, uint32_t argb) {
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i < steps; ++i) {
      int x = x1 + (x2 - x1) * i / std::max(steps, 1), y = y1 + (y2 - y1) * i / std::max(steps, 1);
      pic.blend(x, y, rgb(float(argb >> 16 & 0xFF) / 255.0f, float(argb >> 8 & 0xFF) / 255.0f,
                          float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f));
    }
  }

  // The bitmap font's character-to-cell table.
  void text(const Picture& font, int x, int y, const std::string& s, uint32_t argb, bool small) {
    static const std::string row2 = " 0123456789+-*/:._()[]!?><{}@";
    for (size_t i = 0; i < s.size(); ++i) {
      char ch = s[i];
      int c = 0, r = 0;
      if (ch >= 'A' && ch <= 'Z') c = ch - 'A';
      else if (ch >= 'a' && ch <= 'z') c = ch - 'a', r = 1;
      else if (size_t p = row2.find(ch); p != std::string::npos && (small || p < 26)) c = int(p), r = 2;
      // Cells lie one pixel further apart than their size. A small ':' has c = 15 and r = 2, so
      // its source runs from (135, 82) to (143, 90). On screen the advance is 8 or 16, without the
      // spare pixel.
      Rect src = small ? Rect{9 * c, 64 + 9 * r, 9 * c + 8, 64 + 9 * r + 8} : Rect{17 * c, 17 * r, 17 * c + 16, 17 * r + 16};
      draw(font, src, x + int(i) * (small ? 8 : 16), y, argb);
    }
  }
};

Picture playScreen(const Picture& font, const Picture& chara, const Picture& bomb, const Picture& light,
                   const Picture& circle) {
  Screen s(rgb(0, 0, 0));
  for (int i = 0; i < 11; ++i) s.line(64 * i + 20, 0, 64 * i + 20, 480, 0xFF002040);
  for (int j = 0; j < 8; ++j) s.line(0, 64 * j + 20, 640, 64 * j + 20, 0xFF004020);
  // Targets from cold to hot, one item, one exploding.
  const struct { int x, y, heat; } targets[] = {{120, 120, 0}, {420, 90, 120}, {500, 260, 200}, {200, 330, 300}};
  for (const auto& t : targets) {
    // Heat raises green and blue together under a fixed red: 120 is 0x78 and gives 0xFFC07878. At
    // 191 the ramp has almost met the grey that applies from 192 on, so there is no visible jump.
    uint32_t colour = t.heat < 192 ? 0xFFC00000u + uint32_t(t.heat % 256) * 0x101u : 0xFFC0C0C0u;
    s.draw(chara, {0, 0, 32, 32}, t.x, t.y, colour);
    // Doubled to 128 pixels, the light starts 48 before the target so that both share a centre.
    if (t.heat > 255) s.draw(light, {0, 0, 64, 64}, t.x - 48, t.y - 48, 0xFFB0B0B0u, true, 2.0f);
    s.draw(chara, {32, 0, 64, 32}, t.x, t.y, 0xFF606060u, true);
  }
  s.draw(chara, {0, 0, 32, 32}, 300, 150, 0xFF0080C0u);
  s.draw(chara, {32, 0, 64, 32}, 300, 150, 0xFF606060u, true);
  s.draw(bomb, {2 * 128, 128, 3 * 128, 256}, 540 - 48, 140 - 48, 0xFFFFFFFFu, true);
  s.text(font, 540, 131, "CHAIN:3", 0xFFFFFFFFu, true);
  s.text(font, 540, 140, "1200 PTS", 0xFFFFFFFFu, true);
  // The ball, its trail and the giant ring.
  const int bx = 330, by = 300;
  for (int i = 0; i < 12; ++i) {
    // Falls from 255 at the ball to 21 at i = 11; the half and quarter shares for green and blue
    // keep the trail orange.
    int v = (12 - i) * 255 / 12;
    s.draw(light, {0, 0, 64, 64}, bx - 6 * i - 24, by + 3 * i - 24, 0xFF000000u | uint32_t(v) << 16 | uint32_t(v / 2) << 8 | uint32_t(v / 4), true);
  }
  // 256 * 0.75 is 192 pixels, so an offset of 88 centres the ring on the 16-pixel ball, which is
  // drawn afterwards to stay on top.
  s.draw(circle, {0, 0, 256, 256}, bx - 88, by - 88, 0xFF964664u, true, 0.75f);
  s.draw(chara, {0, 32, 16, 48}, bx, by, 0xFFFF0000u);
  // Walls and their glows, the gauge.
  s.line(16, 0, 16, 480, 0xFF00FF7Fu);
  for (int i = 0; i < 8; ++i) s.draw(light, {64, 0, 128, 64}, 16 - 32, 64 * i, 0xFF008040u, true);
  s.line(0, 440, 640, 440, 0xFF00FF7Fu);
  for (int i = 0; i < 10; ++i) s.draw(light, {64, 64, 128, 128}, 64 * i, 440 - 32, 0xFF008040u, true);
  s.line(0, 468, 300, 468, 0xFF007FFFu);
  for (int j = 0; j < 4; ++j) s.draw(light, {64, 64, 128, 128}, 64 * j, 436, 0xFF000077u, true);
  // Fever chain digits and the head-up display.
  s.draw(font, {32, 256, 64, 320}, 20, 380, 0xFFFFFFFFu);
  // Digit d starts at x = 32 * d in the tall row, so this pair of cells reads 12.
  s.draw(font, {64, 256, 96, 320}, 52, 380, 0xFFFFFFFFu);
  s.text(font, 10, 0, "SCORE:00000012345", 0xFFFFFFFFu, false);
  s.text(font, 320, 0, "HI-SC:00000500000", 0xFFFFFFFFu, false);
  s.text(font, 592, 0, " LV:1", 0xFFFFFFFFu, true);
  s.text(font, 592, 8, "BIG:3", 0xFFFFFFFFu, true);
  s.text(font, 200, 220, "BOUNS:000012000", 0xFFFFFFFFu, false);
  return s.pic;
}

Picture titleScreen(const Picture& font, const Picture& logo) {
  Screen s(rgb(1, 1, 1));
  s.draw(logo, {0, 128, 640, 256}, 0, 100, 0xFFFFFFFFu);
  s.draw(logo, {0, 448, 640, 480}, 0, 448, 0xFFFFFFFFu);
  s.text(font, 140, 330, "LEFT CLICK  ... START", 0xFF000000u, false);
  s.text(font, 140, 350, "RIGHT CLICK ... RANKING", 0xFF000000u, false);
  return s.pic;
}

Picture logoScreen(const Picture& logo) {
  Screen s(rgb(0, 0, 0));
  // Starting at -10 moves the strip's centre from column 330 to 320, the middle of the screen.
  s.draw(logo, {0, 0, 640, 80}, -10, 140, 0xFFFFFFFFu);
  return s.pic;
}

}  // namespace

Picture makeContactSheet(const std::vector<Sheet>& sheets) {
  const int gap = 16;
  int width = gap, top = 0;
  for (const Sheet& sh : sheets) {
    width += sh.picture.width() + gap;
    top = std::max(top, sh.picture.height());
  }
  const int screensTop = top + 2 * gap;
  // Three screens and their gaps need 16 + 3 * 656 = 1984 pixels, the least width even with no
  // sheets.
  width = std::max(width, gap + 3 * (640 + gap));
  Picture out(width, screensTop + 480 + gap, rgb(0.18f, 0.18f, 0.2f));

  // The sheets over a checkerboard, so transparent parts stay visible.
  int x0 = gap;
  for (const Sheet& sh : sheets) {
    for (int y = 0; y < sh.picture.height(); ++y)
      for (int x = 0; x < sh.picture.width(); ++x) {
        float check = ((x / 8 + y / 8) % 2) ? 0.42f : 0.32f;
        // The checker goes down first because blend mixes the sheet's pixel with what is already
        // there.
        out.at(x0 + x, gap + y) = rgb(check, check, check);
        out.blend(x0 + x, gap + y, sh.picture.at(x, y));
      }
    x0 += sh.picture.width() + gap;
  }
  // The screens pick their sheets by index, so they are built only for a set of six; with any
  // other count that area stays background.
  if (sheets.size() == 6) {
    const Picture& font = sheets[0].picture;
    out.paste(logoScreen(sheets[5].picture), gap, screensTop);
    out.paste(titleScreen(font, sheets[5].picture), 2 * gap + 640, screensTop);
    out.paste(playScreen(font, sheets[1].picture, sheets[2].picture, sheets[3].picture, sheets[4].picture),
              3 * gap + 1280, screensTop);
  }
  return out;
}

}  // namespace datagen
