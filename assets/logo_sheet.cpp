// The studio strip (shown on black), the title picture and the bottom band
// (both shown on white).
#include "assets/glyphs.h"
#include "assets/sheets.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace datagen {

// Listed by preference, since FontFace takes the first family that is installed.
const std::vector<std::string>& sansBoldFonts() {
  static const std::vector<std::string> families = {"DejaVu Sans", "DejaVu Sans Mono"};
  return families;
}

namespace {

const char* kStudio = "NEONKILN";
const char* kStudioSuffix = "WORKS";
const char* kTitle = "Tomvela";
const char* kCopyright = "(C) 2026 NEONKILN WORKS";

using Shader = std::function<Rgba(int x, int y)>;

// Paints `mask` placed at (ox, oy) onto the picture with a colour per pixel.
void paint(Picture& pic, const Mask& mask, int ox, int oy, const Shader& shader, float strength = 1.0f) {
  // The shader receives picture coordinates, not mask coordinates, so a gradient for a mask placed
  // at row 128 has to subtract that offset itself. Strength scales the coverage, which makes glows
  // and shadows translucent.
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      float c = mask.at(x, y) * strength;
      if (c > 0.0f) pic.blend(ox + x, oy + y, shader(ox + x, oy + y), c);
    }
}

Shader solid(Rgba c) {
  return [c](int, int) { return c; };
}

// Clamping t lets gradients run past their ends: rows above or below the range simply keep the end
// colour.
Rgba lerp(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return rgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

void drawStudioStrip(Picture& pic, FontFace& font) {
  pic.fillRect(0, 0, 640, 80, rgb(0, 0, 0));
  // The game draws the strip 10 pixels left of the screen edge: centre on 330.
  const int centre = 330;
  // Both texts are measured before anything is drawn, because the start column depends on the
  // total width. Each size is set again before its drawString so that the drawn text matches the
  // measured one.
  font.setPixelSize(44);
  const int nameWidth = font.stringWidth(kStudio, 1);
  font.setPixelSize(18);
  const int suffixWidth = font.stringWidth(kStudioSuffix, 3);
  const int emblem = 52, gap = 14;
  const int total = emblem + gap + nameWidth + 10 + suffixWidth;
  const int x0 = centre - total / 2;

  Mask ink(640, 80);
  // Emblem: a ring with a ball swinging inside it.
  const float ex = float(x0) + emblem / 2.0f, ey = 40.0f;
  Mask emblemMask(640, 80), ballMask(640, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 640; ++x) {
      float dx = x + 0.5f - ex, dy = y + 0.5f - ey;
      float d = std::sqrt(dx * dx + dy * dy);
      // Full coverage within 2 pixels of radius 23, fading to 0 at 3 pixels. The outer edge is
      // thus at 26, half of the 52 reserved for the emblem.
      emblemMask.ref(x, y) = std::clamp(3.0f - std::fabs(d - 23.0f), 0.0f, 1.0f);
      float bx = x + 0.5f - (ex + 8.0f), by = y + 0.5f - (ey + 6.0f);
      // The ball's centre is 10 pixels from the ring's and its edge fades out at 9.5, so it ends
      // at 19.5, just inside the ring's inner edge at 20.
      ballMask.ref(x, y) = std::clamp(9.5f - std::sqrt(bx * bx + by * by), 0.0f, 1.0f);
    }

  Mask name(640, 80), suffix(640, 80);
  font.setPixelSize(44);
  font.drawString(name, kStudio, x0 + emblem + gap, 56, 1);
  font.setPixelSize(18);
  font.drawString(suffix, kStudioSuffix, x0 + emblem + gap + nameWidth + 10, 56, 3);

  Mask all(640, 80);
  // One shared mask gives all parts a single glow; blurring them one by one would brighten the
  // places where their glows overlap.
  for (size_t i = 0; i < all.v.size(); ++i)
    all.v[i] = std::min(1.0f, emblemMask.v[i] + ballMask.v[i] + name.v[i] + suffix.v[i]);
  // Painted before the sharp shapes, so that only the part spreading beyond them, up to 12 pixels,
  // shows at full effect.
  paint(pic, blur(all, 4), 0, 0, solid(rgb(0.1f, 0.55f, 1.0f)), 0.9f);

  paint(pic, emblemMask, 0, 0, solid(rgb(0.35f, 0.9f, 1.0f)));
  paint(pic, ballMask, 0, 0, [ex, ey](int x, int y) {
    // The highlight sits 3 pixels up and left of the ball's centre and fades out over 12 pixels.
    float l = std::clamp(1.0f - std::hypot(x - (ex + 5.0f), y - (ey + 3.0f)) / 12.0f, 0.0f, 1.0f);
    return rgb(1.0f, 0.25f + 0.6f * l, 0.35f + 0.5f * l);
  });
  const Rgba top = rgb(1.0f, 1.0f, 1.0f), bottom = rgb(0.45f, 0.85f, 1.0f);
  // Row 22 is white and row 56, the baseline, is full blue; row 39 lies halfway.
  paint(pic, name, 0, 0, [&](int, int y) { return lerp(top, bottom, (y - 22) / 34.0f); });
  paint(pic, suffix, 0, 0, solid(rgb(0.75f, 0.8f, 0.9f)));
}

void drawTitle(Picture& pic, FontFace& font) {
  // The masks below count rows from 0 within this band; adding top when painting moves them to
  // their place in the sheet.
  const int top = 128, height = 128;
  pic.fillRect(0, top, 640, top + height, rgb(1, 1, 1));
  font.setPixelSize(104);
  const int width = font.stringWidth(kTitle, -2);
  const int ballSpace = 70;
  // Centres the word together with the 70 columns kept free for the ball, not the word alone.
  const int x0 = (640 - width - ballSpace) / 2;
  const int baseline = 98;

  Mask word(640, height);
  font.drawString(word, kTitle, x0, baseline, -2);
  Mask outline = dilate(word, 4.0f);
  Mask shadow = blur(outline, 3);

  // The swinging ball of the game: a spring from a hook above, the ball below.
  const float hookX = float(x0 + width + ballSpace / 2 + 6), hookY = 7.0f;
  const float ballX = hookX - 4.0f, ballY = 86.0f, ballR = 17.0f;
  Mask spring(640, height), ball(640, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 640; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      // Zig-zag coil between hook and ball, a triangle wave across the line.
      float t = (py - hookY) / (ballY - ballR - hookY);
      if (t >= 0.0f && t <= 1.0f) {
        // The coil's middle line slants from the hook to the top of the ball, where t reaches 1 at
        // row 86 - 17 = 69.
        float lineX = hookX + (ballX - hookX) * t;
        float phase = t * 6.0f;
        // Swings between 1 and -1 once per unit of phase: a fraction of 0 gives 1, 0.25 gives 0
        // and 0.5 gives -1. The coil therefore makes six swings of 8 pixels to either side.
        float tri = std::fabs(phase - std::floor(phase) - 0.5f) * 4.0f - 1.0f;
        float coilX = lineX + tri * 8.0f;
        spring.ref(x, y) = std::clamp(2.6f - std::fabs(px - coilX), 0.0f, 1.0f);
      }
      ball.ref(x, y) = std::clamp(ballR + 0.5f - std::hypot(px - ballX, py - ballY), 0.0f, 1.0f);
    }
  Mask ballOutline = dilate(ball, 3.0f);

  Mask shadowAll(640, height);
  // The larger value is taken instead of the sum, so the shadow does not darken where word and
  // ball come close.
  for (size_t i = 0; i < shadowAll.v.size(); ++i) shadowAll.v[i] = std::max(shadow.v[i], ballOutline.v[i]);
  shadowAll = blur(shadowAll, 2);
  paint(pic, shadowAll, 6, top + 6, solid(rgb(0.1f, 0.1f, 0.25f)), 0.35f);

  // From here on the order decides what covers what: spring, hook, word with its outline, then the
  // ball, which hides the lower end of the spring.
  paint(pic, spring, 0, top, solid(rgb(0.3f, 0.36f, 0.5f)));
  // The hook the spring hangs from.
  for (int y = 0; y < 16; ++y)
    for (int x = int(hookX) - 8; x < int(hookX) + 8; ++x) {
      float c = std::clamp(4.5f - std::hypot(x + 0.5f - hookX, y + 0.5f - hookY), 0.0f, 1.0f);
      if (c > 0.0f) pic.blend(x, top + y, rgb(0.08f, 0.06f, 0.22f), c);
    }
  // The outline is 4 pixels wider than the word, and painting the word over it leaves just the rim
  // visible.
  paint(pic, outline, 0, top, solid(rgb(0.08f, 0.06f, 0.22f)));
  // Warm gradient from yellow at the top to red at the bottom, with a pale
  // band across the upper third as if lit from above.
  paint(pic, word, 0, top, [&](int, int y) {
    // Row 148 gives 0 and row 228 gives 1. The colour turns at 0.5: t = 0.25 is halfway from
    // yellow to orange, t = 0.75 halfway from orange to red.
    float t = float(y - top - 20) / 80.0f;
    Rgba c = t < 0.5f ? lerp(rgb(1.0f, 0.93f, 0.25f), rgb(1.0f, 0.55f, 0.1f), t * 2.0f)
                      : lerp(rgb(1.0f, 0.55f, 0.1f), rgb(0.92f, 0.12f, 0.3f), (t - 0.5f) * 2.0f);
    // Strongest at t = 0.22, near row 166, with 45 percent white, and gone about 5.6 rows above
    // and below.
    float band = std::max(0.0f, 1.0f - std::fabs(t - 0.22f) / 0.07f) * 0.45f;
    return lerp(c, rgb(1, 1, 1), band);
  });
  paint(pic, ballOutline, 0, top, solid(rgb(0.08f, 0.06f, 0.22f)));
  paint(pic, ball, 0, top, [&](int x, int y) {
    float l = std::clamp(1.0f - std::hypot(x + 0.5f - (ballX - 6), y - top + 0.5f - (ballY - 7)) / 22.0f, 0.0f, 1.0f);
    // Squaring l narrows the highlight: at half the distance only a quarter of the pale colour is
    // left.
    return lerp(rgb(0.75f, 0.0f, 0.08f), rgb(1.0f, 0.75f, 0.75f), l * l);
  });
}

void drawBottomBand(Picture& pic, FontFace& font) {
  const int top = 448;
  for (int y = top; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      float t = float(y - top) / 32.0f;
      pic.at(x, y) = lerp(rgb(0.93f, 0.95f, 1.0f), rgb(0.8f, 0.86f, 0.96f), t);
    }
  // Two thin stripes in the title's colours along the top edge.
  pic.fillRect(0, top, 640, top + 2, rgb(1.0f, 0.55f, 0.1f));
  // fillRect excludes the bottom row, so the stripes cover rows 448 to 449 and row 451, with one
  // row of gradient between them. They have to follow the gradient, which would overwrite them.
  pic.fillRect(0, top + 3, 640, top + 4, rgb(0.92f, 0.12f, 0.3f));
  font.setPixelSize(13);
  Mask text(640, 32);
  const int w = font.stringWidth(kCopyright, 1);
  font.drawString(text, kCopyright, (640 - w) / 2, 23, 1);
  paint(pic, text, 0, top, solid(rgb(0.25f, 0.3f, 0.45f)));
}

}  // namespace

// The three parts keep to separate rows and share one font, which is why each sets its own pixel
// size first. Rows between them stay white.
Picture makeLogoSheet() {
  Picture pic(640, 480, rgb(1, 1, 1));
  FontFace font(sansBoldFonts());
  drawStudioStrip(pic, font);
  drawTitle(pic, font);
  drawBottomBand(pic, font);
  return pic;
}

}  // namespace datagen
