// The drawing half of RenderDevice: triangle fans, the sprite, lines and
// clipped images into the back buffer.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/common/pixel_ops.h"
#include "platform/common/span_kernels.h"
#include "platform/render_device.h"

namespace platform {
namespace {

using pixel::BlendMode;

// Positions are snapped to 1/16 pixel, so coverage tests are exact integer
// arithmetic; beyond 2^24 pixels the products would not fit 64 bits, and
// nothing sane lies there, so such primitives are dropped.
constexpr int SUBPIXEL_BITS = 4;
constexpr int64_t ONE = int64_t(1) << SUBPIXEL_BITS;
constexpr double POSITION_LIMIT = double(1 << 24);
// Texture coordinates beyond this many whole textures are dropped too.
constexpr double TEXCOORD_LIMIT = double(1 << 16);
// Texture coordinates are taken a little right of and below the pixel centre.
// A covered centre on a top or left edge then samples inside the primitive,
// so an image whose corners sit on pixel centres samples exactly the texels
// of its source rectangle, whatever its scale or a rotation by right angles.
constexpr double SAMPLE_NUDGE = 1.0 / 256;

// A NaN compares false and an infinity is beyond the limit: both are
// refused by the one comparison.
bool usablePosition(float v) { return std::fabs(v) < POSITION_LIMIT; }
bool usableTexcoord(float v) { return std::fabs(v) < TEXCOORD_LIMIT; }
bool usable(const ScreenVertex& v) {
  return usablePosition(v.x) && usablePosition(v.y) && usableTexcoord(v.u) &&
         usableTexcoord(v.v);
}

// Nearest integer, halves away from zero: std::llround's value without the
// library call. Truncation is exact for the magnitudes that get here (under
// 2^53), and so is the remainder it leaves.
int64_t roundHalfAway(double v) {
  int64_t whole = int64_t(v);
  const double rest = v - double(whole);
  if (rest >= 0.5) ++whole;
  else if (rest <= -0.5) --whole;
  return whole;
}

int64_t toFixed(float v) { return roundHalfAway(double(v) * double(ONE)); }
// The first pixel whose centre is at or after the fixed-point position.
int64_t firstPixelAtOrAfter(int64_t fixed) { return (fixed + ONE - 1) >> SUBPIXEL_BITS; }
// The last pixel whose centre is at or before it.
int64_t lastPixelAtOrBefore(int64_t fixed) { return fixed >> SUBPIXEL_BITS; }

// Nearest texel of a coordinate in texel units, wrapped into the texture.
// The floor is taken by truncating and stepping down below zero: the same
// value as std::floor for every coordinate that fits 64 bits, without a call.
int64_t texelFloor(double t) {
  int64_t whole = int64_t(t);
  if (double(whole) > t) --whole;
  return whole;
}
int texelIndex(double t, int size) { return int(texelFloor(t) & (size - 1)); }

// The coordinate, in texel units, that pixel p of a row or column samples.
double sampleAt(int64_t p, double t0, double s0, double step) {
  return t0 + (double(p) + SAMPLE_NUDGE - s0) * step;
}

// True when both are whole numbers small enough to count with in ints.
bool wholeNumbers(double t0, double s0) {
  const double wholeLimit = double(int64_t(1) << 30);
  return std::fabs(t0) < wholeLimit && std::fabs(s0) < wholeLimit && double(int64_t(t0)) == t0 &&
         double(int64_t(s0)) == s0;
}

// The texel index of each pixel p0, p0 + 1, ... of a row or column:
// texelIndex(t0 + (p + SAMPLE_NUDGE - s0) * step). When t0 and s0 are whole
// numbers and the step is 1 / 2^k, every operation of that sum is exact and
// its floor is t0 + ((p - s0) >> k): (p - s0 + 1/256) / 2^k never reaches
// the next whole number above (p - s0) / 2^k. Those indices are counted out
// directly; any other step takes the sum for each pixel.
// True when the indices run straight on by one, as an unscaled image's do.
// twice, when given, tells whether they were counted out magnified exactly
// twice without wrapping round the texture: out[i] == out[0] + ((i + phase)
// >> 1), phase being 0 when out[1] == out[0] and 1 otherwise.
bool texelIndices(int* out, int64_t p0, int n, double t0, double s0, double step, int size,
                  bool* twice = nullptr) {
  if (twice) *twice = false;
  if (wholeNumbers(t0, s0)) {
    for (int k = 0; k <= 8; ++k) {
      if (step != 1.0 / double(1 << k)) continue;
      // Both fit 32 bits (|t0| < 2^30, |p0 - s0| < 2^25), so the sum and its
      // wrap are those of the 64-bit formula.
      const int base = int(t0), from = int(p0 - int64_t(s0)), mask = size - 1;
      for (int i = 0; i < n; ++i) out[i] = (base + ((from + i) >> k)) & mask;
      if (twice && k == 1 && n > 0)
        *twice = out[0] + (((from + n - 1) >> 1) - (from >> 1)) <= mask;
      return n <= 1 || (k == 0 && out[0] + n - 1 <= mask);
    }
  }
  bool straight = true;
  for (int i = 0; i < n; ++i) {
    out[i] = texelIndex(sampleAt(p0 + i, t0, s0, step), size);
    straight = straight && (i == 0 || out[i] == out[i - 1] + 1);
  }
  return straight;
}

template <BlendMode M>
void fillConstant(uint32_t* bb, int px0, int px1, int py0, int py1, uint32_t s, int src,
                  int dst) {
  if constexpr (M == BlendMode::Alpha) {
    if ((s >> 24) == 0) return;
  } else if constexpr (M == BlendMode::Add) {
    if ((s & 0xFFFFFFu) == 0) return;
  }
  const SpanKernels& k = bestSpans();
  for (int y = py0; y < py1; ++y) {
    uint32_t* d = bb + y * SCREEN_WIDTH;
    if constexpr (M == BlendMode::Alpha) {
      if ((s >> 24) == 255)
        std::fill(d + px0, d + px1, s);
      else
        k.constantAlpha(d + px0, px1 - px0, s);
    } else if constexpr (M == BlendMode::Add) {
      k.constantAdd(d + px0, px1 - px0, s);
    } else {
      for (int x = px0; x < px1; ++x) d[x] = pixel::blend<M>(d[x], s, src, dst);
    }
  }
}

template <BlendMode M>
// contiguous: cols[i] == cols[0] + i, so unscaled images read each row's
// texels straight through. twice: the columns are known to be magnified
// exactly twice (texelIndices), so need no looking over.
void fillTextured(uint32_t* bb, int px0, int px1, int py0, int py1, const int* cols,
                  bool contiguous, bool twice, const int* rows, const DeviceTexture& tex,
                  uint32_t colour, int src, int dst) {
  const int n = px1 - px0;
  const SpanKernels& k = bestSpans();
  if constexpr (M == BlendMode::Add) {
    // An image stretched downwards reads each texel row for several screen
    // rows. Adding uses only the modulated texel's colour, so that row is
    // modulated once (added onto black), then added to each screen row.
    if (py1 - py0 > 1 && rows[1] == rows[0] && (!contiguous || colour != 0xFFFFFFFFu)) {
      static const std::array<int, SCREEN_WIDTH> straight = [] {
        std::array<int, SCREEN_WIDTH> a{};
        for (int i = 0; i < SCREEN_WIDTH; ++i) a[i] = i;
        return a;
      }();
      // Stretched sideways too, the row reads fewer texels than it has
      // pixels: those texels are modulated once each, then spread out.
      // Columns magnified twice run on from the first to the last.
      const auto [lowest, highest] =
          twice ? std::pair(cols, cols + n - 1) : std::minmax_element(cols, cols + n);
      const int first = *lowest, span = *highest - *lowest + 1;
      const bool spread = !contiguous && span < n;
      // Magnified exactly twice, the row repeats each texel in two
      // neighbouring pixels, perhaps after a first pixel of its own.
      const int phase = n > 1 && cols[1] == cols[0] ? 0 : 1;
      bool doubled = spread;
      for (int i = 0; doubled && !twice && i < n; ++i)
        doubled = cols[i] == cols[0] + ((i + phase) >> 1);
      if (doubled) {
        // Pixel i takes texel (i + phase) / 2 of the row: each texel is
        // tinted once as it is read, for all the screen rows reading its row.
        for (int y = py0; y < py1;) {
          const int row = rows[y - py0];
          int h = 1;
          while (y + h < py1 && rows[y + h - py0] == row) ++h;
          const uint32_t* t = tex.texels() + size_t(row) * tex.width() + first;
          uint32_t* d = bb + y * SCREEN_WIDTH + px0;
          if (phase) {
            const uint32_t s = pixel::modulate(t[0], colour);
            for (int r = 0; r < h; ++r)
              d[r * SCREEN_WIDTH] = pixel::blendAdd(d[r * SCREEN_WIDTH], s);
          }
          k.doubledTintedAdd(d + phase, SCREEN_WIDTH, n - phase, h, t + phase, colour);
          y += h;
        }
        return;
      }
      std::array<uint32_t, SCREEN_WIDTH> prepared, texelsOnce;
      int preparedRow = -1;
      for (int y = py0; y < py1; ++y) {
        if (rows[y - py0] != preparedRow) {
          preparedRow = rows[y - py0];
          const uint32_t* texelRow = tex.texels() + size_t(preparedRow) * tex.width();
          if (spread) {
            // Adding reads only the colour channels of these.
            k.modulated(texelsOnce.data(), span, texelRow + first, colour);
            for (int i = 0; i < n; ++i) prepared[i] = texelsOnce[cols[i] - first];
          } else {
            std::fill(prepared.begin(), prepared.begin() + n, 0xFF000000u);
            k.texturedAdd(prepared.data(), n, texelRow, cols, contiguous, colour);
          }
        }
        k.texturedAdd(bb + y * SCREEN_WIDTH + px0, n, prepared.data(), straight.data(), true,
                      0xFFFFFFFFu);
      }
      return;
    }
  }
  uint32_t* const d0 = bb + py0 * SCREEN_WIDTH + px0;
  if constexpr (M == BlendMode::Alpha) {
    k.texturedAlphaRect(d0, SCREEN_WIDTH, n, py1 - py0, tex.texels(), tex.width(), rows, cols,
                        contiguous, colour);
  } else if constexpr (M == BlendMode::Add) {
    k.texturedAddRect(d0, SCREEN_WIDTH, n, py1 - py0, tex.texels(), tex.width(), rows, cols,
                      contiguous, colour);
  } else {
    for (int y = py0; y < py1; ++y) {
      const uint32_t* t = tex.texels() + size_t(rows[y - py0]) * tex.width();
      uint32_t* d = bb + y * SCREEN_WIDTH + px0;
      for (int i = 0; i < n; ++i)
        d[i] = pixel::blend<M>(d[i], pixel::modulate(t[cols[i]], colour), src, dst);
    }
  }
}

// The rectangle of pixels [px0, px1) x [py0, py1), each sampling the texel
// cols[x - px0], rows[y - py0] (or the plain colour without a texture).
template <BlendMode M>
void fillRect(uint32_t* bb, int px0, int px1, int py0, int py1, const int* cols, bool contiguous,
              bool twice, const int* rows, const DeviceTexture* tex, uint32_t colour, int src,
              int dst) {
  if (!tex) return fillConstant<M>(bb, px0, px1, py0, py1, colour, src, dst);
  bool oneTexel = true;
  for (int i = 1; oneTexel && i < px1 - px0; ++i) oneTexel = cols[i] == cols[0];
  for (int i = 1; oneTexel && i < py1 - py0; ++i) oneTexel = rows[i] == rows[0];
  if (oneTexel) {
    uint32_t s = pixel::modulate(tex->texel(cols[0], rows[0]), colour);
    return fillConstant<M>(bb, px0, px1, py0, py1, s, src, dst);
  }
  fillTextured<M>(bb, px0, px1, py0, py1, cols, contiguous, twice, rows, *tex, colour, src, dst);
}

void fillRectAnyBlend(uint32_t* bb, int px0, int px1, int py0, int py1, const int* cols,
                      bool contiguous, bool twice, const int* rows, const DeviceTexture* tex,
                      uint32_t colour, int src, int dst) {
  switch (pixel::blendMode(src, dst)) {
    case BlendMode::Alpha:
      return fillRect<BlendMode::Alpha>(bb, px0, px1, py0, py1, cols, contiguous, twice, rows,
                                        tex, colour, src, dst);
    case BlendMode::Add:
      return fillRect<BlendMode::Add>(bb, px0, px1, py0, py1, cols, contiguous, twice, rows, tex,
                                      colour, src, dst);
    case BlendMode::Other:
      return fillRect<BlendMode::Other>(bb, px0, px1, py0, py1, cols, contiguous, twice, rows, tex,
                                        colour, src, dst);
  }
}

uint32_t blendAny(uint32_t d, uint32_t s, int src, int dst) {
  switch (pixel::blendMode(src, dst)) {
    case BlendMode::Alpha: return pixel::blendAlpha(d, s);
    case BlendMode::Add: return pixel::blendAdd(d, s);
    case BlendMode::Other: break;
  }
  return pixel::blendOther(d, s, src, dst);
}

// An unscaled image's texel offset: t0 + (p - s0) when t0 and s0 are whole
// numbers and the step is exactly 1, the case texelIndices counts out as
// t0 + (p - s0) with no scaling. False in every other case.
bool unscaledTexelStart(int64_t p0, double t0, double s0, double step, int* start) {
  if (step != 1.0 || !wholeNumbers(t0, s0)) return false;
  *start = int(t0) + int(p0 - int64_t(s0));
  return true;
}

// floor(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Top-left corner, top-right, bottom-right, bottom-left, axis-aligned, with
// texture coordinates aligned the same way: the common image quad, filled
// span by span. False when the vertices are not of that shape.
bool RenderDevice::fillAlignedQuad(const ScreenVertex* v, DeviceTexture* texture, int src,
                                   int dst) {
  if (!(v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x))
    return false;
  if (!(v[0].v == v[1].v && v[2].v == v[3].v && v[0].u == v[3].u && v[1].u == v[2].u))
    return false;
  if (!(v[1].x > v[0].x && v[3].y > v[0].y)) return false;
  const int64_t x0 = toFixed(v[0].x), x1 = toFixed(v[1].x);
  const int64_t y0 = toFixed(v[0].y), y1 = toFixed(v[3].y);
  const int64_t px0 = std::max<int64_t>(0, firstPixelAtOrAfter(x0));
  const int64_t px1 = std::min<int64_t>(SCREEN_WIDTH, firstPixelAtOrAfter(x1));
  const int64_t py0 = std::max<int64_t>(0, firstPixelAtOrAfter(y0));
  const int64_t py1 = std::min<int64_t>(SCREEN_HEIGHT, firstPixelAtOrAfter(y1));
  if (px0 >= px1 || py0 >= py1) return true;

  // Only the first px1 - px0 and py1 - py0 entries are filled and read.
  std::array<int, SCREEN_WIDTH> cols;
  std::array<int, SCREEN_HEIGHT> rows;
  bool contiguous = false, twice = false;
  if (texture) {
    const double W = texture->width(), H = texture->height();
    const double sx0 = double(x0) / ONE, sx1 = double(x1) / ONE;
    const double sy0 = double(y0) / ONE, sy1 = double(y1) / ONE;
    const double u0 = v[0].u * W, u1 = v[1].u * W, t0 = v[0].v * H, t1 = v[3].v * H;
    const double du = (u1 - u0) / (sx1 - sx0), dv = (t1 - t0) / (sy1 - sy0);
    // An unscaled image on whole pixels that does not wrap round the
    // texture reads one block of texels straight through: the row kernels
    // take it as it is, with no tables of texel indices. Two pixels or more
    // sample two texels or more, so this is never the one-texel fill.
    const int n = int(px1 - px0), h = int(py1 - py0);
    const BlendMode mode = pixel::blendMode(src, dst);
    int col0, row0;
    if (mode != BlendMode::Other && n * h > 1 &&
        unscaledTexelStart(px0, u0, sx0, du, &col0) &&
        unscaledTexelStart(py0, t0, sy0, dv, &row0)) {
      col0 &= texture->width() - 1;
      row0 &= texture->height() - 1;
      if (col0 + n <= texture->width() && row0 + h <= texture->height()) {
        const SpanKernels& k = bestSpans();
        uint32_t* const d = target_ + py0 * SCREEN_WIDTH + px0;
        const uint32_t* const t = texture->texels() + size_t(row0) * texture->width() + col0;
        if (mode == BlendMode::Alpha)
          k.texturedAlphaBlock(d, SCREEN_WIDTH, n, h, t, texture->width(), v[0].colour);
        else
          k.texturedAddBlock(d, SCREEN_WIDTH, n, h, t, texture->width(), v[0].colour);
        return true;
      }
    }
    // One texel stretched over the whole quad (a fade's layer) is one
    // colour: the sampled coordinate only ever moves one way along a row or
    // column, so when the first and last pixels sample the same texel, not
    // wrapped round, every pixel between does too.
    const double uFirst = sampleAt(px0, u0, sx0, du), vFirst = sampleAt(py0, t0, sy0, dv);
    if (texelFloor(uFirst) == texelFloor(sampleAt(px1 - 1, u0, sx0, du)) &&
        texelFloor(vFirst) == texelFloor(sampleAt(py1 - 1, t0, sy0, dv))) {
      const uint32_t texel = texture->texel(texelIndex(uFirst, texture->width()),
                                            texelIndex(vFirst, texture->height()));
      fillRectAnyBlend(target_, int(px0), int(px1), int(py0), int(py1), nullptr, false, false,
                       nullptr, nullptr, pixel::modulate(texel, v[0].colour), src, dst);
      return true;
    }
    contiguous = texelIndices(cols.data(), px0, n, u0, sx0, du, texture->width(), &twice);
    texelIndices(rows.data(), py0, h, t0, sy0, dv, texture->height());
  }
  fillRectAnyBlend(target_, int(px0), int(px1), int(py0), int(py1), cols.data(),
                   contiguous, twice, rows.data(), texture, v[0].colour, src, dst);
  return true;
}

// One triangle of a fan. Clockwise on screen is front-facing; the fan's
// colour is that of its first vertex, which the caller passes as a.
void RenderDevice::fillTriangle(const ScreenVertex& a, const ScreenVertex& b0,
                                const ScreenVertex& c0, DeviceTexture* texture, int src,
                                int dst, bool cull) {
  const ScreenVertex* pb = &b0;
  const ScreenVertex* pc = &c0;
  int64_t X[3] = {toFixed(a.x), toFixed(pb->x), toFixed(pc->x)};
  int64_t Y[3] = {toFixed(a.y), toFixed(pb->y), toFixed(pc->y)};
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  if (area < 0) {
    if (cull) return;
    std::swap(pb, pc);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    area = -area;
  }
  const ScreenVertex* p[3] = {&a, pb, pc};

  const int64_t minX = std::max<int64_t>(0, firstPixelAtOrAfter(std::min({X[0], X[1], X[2]})));
  const int64_t maxX =
      std::min<int64_t>(SCREEN_WIDTH - 1, lastPixelAtOrBefore(std::max({X[0], X[1], X[2]})));
  const int64_t minY = std::max<int64_t>(0, firstPixelAtOrAfter(std::min({Y[0], Y[1], Y[2]})));
  const int64_t maxY =
      std::min<int64_t>(SCREEN_HEIGHT - 1, lastPixelAtOrBefore(std::max({Y[0], Y[1], Y[2]})));
  if (minX > maxX || minY > maxY) return;

  // Edge k runs from vertex k to k+1; inside is positive, and a centre exactly
  // on a top or left edge counts as inside.
  int64_t rowE[3], stepX[3], stepY[3];
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    const int64_t dx = X[n] - X[k], dy = Y[n] - Y[k];
    const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
    rowE[k] = dx * (minY * ONE - Y[k]) - dy * (minX * ONE - X[k]) - (topLeft ? 0 : 1);
    stepX[k] = -dy * ONE;
    stepY[k] = dx * ONE;
  }

  // Texture coordinates in texel units, affine over the triangle.
  double u0 = 0, dudx = 0, dudy = 0, v0 = 0, dvdx = 0, dvdy = 0;
  int W = 1, H = 1;
  if (texture) {
    W = texture->width();
    H = texture->height();
    const double x[3] = {double(X[0]) / ONE, double(X[1]) / ONE, double(X[2]) / ONE};
    const double y[3] = {double(Y[0]) / ONE, double(Y[1]) / ONE, double(Y[2]) / ONE};
    const double U[3] = {p[0]->u * double(W), p[1]->u * double(W), p[2]->u * double(W)};
    const double V[3] = {p[0]->v * double(H), p[1]->v * double(H), p[2]->v * double(H)};
    const double d = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    dudx = ((U[1] - U[0]) * (y[2] - y[0]) - (U[2] - U[0]) * (y[1] - y[0])) / d;
    dudy = ((U[2] - U[0]) * (x[1] - x[0]) - (U[1] - U[0]) * (x[2] - x[0])) / d;
    dvdx = ((V[1] - V[0]) * (y[2] - y[0]) - (V[2] - V[0]) * (y[1] - y[0])) / d;
    dvdy = ((V[2] - V[0]) * (x[1] - x[0]) - (V[1] - V[0]) * (x[2] - x[0])) / d;
    u0 = U[0] - dudx * x[0] - dudy * y[0];
    v0 = V[0] - dvdx * x[0] - dvdy * y[0];
  }

  const uint32_t colour = a.colour;
  for (int64_t py = minY; py <= maxY; ++py) {
    int64_t e0 = rowE[0], e1 = rowE[1], e2 = rowE[2];
    uint32_t* d = target_ + py * SCREEN_WIDTH;
    const double sy = double(py) + SAMPLE_NUDGE;
    for (int64_t px = minX; px <= maxX; ++px) {
      if ((e0 | e1 | e2) >= 0) {
        uint32_t s = colour;
        if (texture) {
          const double sx = double(px) + SAMPLE_NUDGE;
          const int tu = texelIndex(u0 + dudx * sx + dudy * sy, W);
          const int tv = texelIndex(v0 + dvdx * sx + dvdy * sy, H);
          s = pixel::modulate(texture->texel(tu, tv), colour);
        }
        d[px] = blendAny(d[px], s, src, dst);
      }
      e0 += stepX[0];
      e1 += stepX[1];
      e2 += stepX[2];
    }
    for (int k = 0; k < 3; ++k) rowE[k] += stepY[k];
  }
}

void RenderDevice::drawTriangleFan(const ScreenVertex* v, int count) {
  if (!inScene_ || discardPixels_ || !v || count < 3) return;
  for (int i = 0; i < count; ++i)
    if (!usable(v[i])) return;
  if (count == 4 && fillAlignedQuad(v, texture_, srcBlend_, dstBlend_)) return;
  for (int i = 1; i + 1 < count; ++i)
    fillTriangle(v[0], v[i], v[i + 1], texture_, srcBlend_, dstBlend_, true);
}

void RenderDevice::drawSprite(DeviceTexture* texture, PixelRect source, float scaleX,
                              float scaleY, float centreX, float centreY, float rotation,
                              float x, float y, uint32_t colour) {
  if (!inScene_ || discardPixels_ || !texture) return;
  const float w = float(source.right - source.left) * scaleX;
  const float h = float(source.bottom - source.top) * scaleY;
  float px[4] = {0, w, w, 0}, py[4] = {0, 0, h, h};
  if (rotation != 0.0f) {
    const double c = std::cos(double(rotation)), s = std::sin(double(rotation));
    for (int i = 0; i < 4; ++i) {
      const double dx = double(px[i]) - centreX, dy = double(py[i]) - centreY;
      px[i] = float(centreX + dx * c - dy * s);
      py[i] = float(centreY + dx * s + dy * c);
    }
  }
  const float W = float(texture->width()), H = float(texture->height());
  const float u[4] = {source.left / W, source.right / W, source.right / W, source.left / W};
  const float t[4] = {source.top / H, source.top / H, source.bottom / H, source.bottom / H};
  ScreenVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {px[i] + x, py[i] + y, 0.0f, 1.0f, colour, u[i], t[i]};
  for (const ScreenVertex& vertex : v)
    if (!usable(vertex)) return;
  // The sprite keeps its own states: alpha blending, no culling.
  if (fillAlignedQuad(v, texture, DEVICE_BLEND_SRCALPHA, DEVICE_BLEND_INVSRCALPHA)) return;
  fillTriangle(v[0], v[1], v[2], texture, DEVICE_BLEND_SRCALPHA, DEVICE_BLEND_INVSRCALPHA,
               false);
  fillTriangle(v[0], v[2], v[3], texture, DEVICE_BLEND_SRCALPHA, DEVICE_BLEND_INVSRCALPHA,
               false);
}

void RenderDevice::drawLineList(const ScreenVertex* v, int count) {
  if (!inScene_ || discardPixels_ || !v) return;
  for (int i = 0; i + 1 < count; i += 2)
    if (usable(v[i]) && usable(v[i + 1])) drawLine(v[i], v[i + 1]);
}

// One pixel per step along the longer axis, from the first end up to but not
// including the last; the other coordinate is rounded to nearest, halves
// towards positive. Only the steps that fall on the screen are visited.
void RenderDevice::drawLine(const ScreenVertex& a, const ScreenVertex& b) {
  const int64_t x1 = roundHalfAway(a.x), y1 = roundHalfAway(a.y);
  const int64_t x2 = roundHalfAway(b.x), y2 = roundHalfAway(b.y);
  const int64_t dx = x2 - x1, dy = y2 - y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) return;

  uint32_t colour = a.colour;
  if (texture_) {
    const int tu = texelIndex(double(a.u) * texture_->width(), texture_->width());
    const int tv = texelIndex(double(a.v) * texture_->height(), texture_->height());
    colour = pixel::modulate(texture_->texel(tu, tv), colour);
  }

  const bool xMajor = adx >= ady;
  const int64_t steps = xMajor ? adx : ady;
  const int64_t start = xMajor ? x1 : y1;
  const int64_t dir = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t limit = xMajor ? SCREEN_WIDTH : SCREEN_HEIGHT;
  // Steps i whose major coordinate start + dir * i lies in [0, limit).
  int64_t first, last;
  if (dir > 0) {
    first = std::max<int64_t>(0, -start);
    last = std::min<int64_t>(steps - 1, limit - 1 - start);
  } else {
    first = std::max<int64_t>(0, start - (limit - 1));
    last = std::min<int64_t>(steps - 1, start);
  }
  if (first > last) return;
  const int64_t minorStart = xMajor ? y1 : x1;
  const int64_t minorDelta = xMajor ? dy : dx;
  const int64_t minorLimit = xMajor ? SCREEN_HEIGHT : SCREEN_WIDTH;
  // minor(i) = minorStart + floor((2 i minorDelta + steps) / (2 steps)), kept
  // as a quotient and remainder stepped along instead of divided per pixel.
  const int64_t den = 2 * steps, inc = 2 * minorDelta;
  const int64_t num = first * inc + steps;
  int64_t q = floorDiv(num, den), r = num - q * den;
  if (inc != 0) {
    // The minor coordinate only ever moves one way along the line, so a line
    // whose first and last visited steps lie off the same side of the screen
    // touches no pixel at all.
    const int64_t m0 = minorStart + q, m1 = minorStart + floorDiv(last * inc + steps, den);
    if (std::max(m0, m1) < 0 || std::min(m0, m1) >= minorLimit) return;
  }
  const int64_t majorStride = xMajor ? 1 : SCREEN_WIDTH, minorStride = xMajor ? SCREEN_WIDTH : 1;
  uint32_t* bb = target_;
  // put blends one pixel; row blends a run of n pixels of one screen row;
  // column blends n pixels of one screen column, stride apart.
  auto walk = [&](auto put, auto row, auto column) {
    if (inc == 0) {  // straight along an axis: no stepping of the other coordinate
      if (minorStart + q < 0 || minorStart + q >= minorLimit) return;
      const int64_t from = start + dir * first, to = start + dir * last;
      if (xMajor) {  // one run of a row, the same pixels whichever way it is walked
        row(bb + (minorStart + q) * SCREEN_WIDTH + std::min(from, to), int(last - first + 1));
        return;
      }
      column(bb + from * SCREEN_WIDTH + (minorStart + q), int(last - first + 1),
             dir * SCREEN_WIDTH);
      return;
    }
    // The minor coordinate moves one way only, so the steps that land on
    // the screen are one stretch [lo, hi], found by halving.
    auto minorAt = [&](int64_t i) { return minorStart + floorDiv(i * inc + steps, den); };
    auto onScreen = [&](int64_t i) {
      const int64_t m = minorAt(i);
      return m >= 0 && m < minorLimit;
    };
    const bool rising = inc > 0;
    // Before the stretch a rising line is above the screen's minor range
    // (below zero), a falling one beyond it; after the stretch the reverse.
    auto before = [&](int64_t i) {
      const int64_t m = minorAt(i);
      return rising ? m < 0 : m >= minorLimit;
    };
    int64_t lo = first, hi = last;
    if (before(lo)) {
      int64_t a = lo, b = hi;  // before(a), and b past it or not on the screen
      if (before(b)) return;
      while (b - a > 1) {
        const int64_t mid = a + (b - a) / 2;
        (before(mid) ? a : b) = mid;
      }
      lo = b;
    }
    if (!onScreen(lo)) return;
    if (!onScreen(hi)) {
      int64_t a = lo, b = hi;  // on the screen at a, off it at b
      while (b - a > 1) {
        const int64_t mid = a + (b - a) / 2;
        (onScreen(mid) ? a : b) = mid;
      }
      hi = a;
    }
    const int64_t num0 = lo * inc + steps;
    q = floorDiv(num0, den);
    r = num0 - q * den;
    int64_t minor = minorStart + q;
    const int64_t absInc = rising ? inc : -inc;
    if (2 * absInc <= den) {
      // At most half as steep as it is long: runs of at least two pixels
      // along the major axis (a row or a column), each blended at once.
      for (int64_t i = lo; i <= hi;) {
        // Steps of this run: until r leaves [0, den).
        const int64_t left = rising ? (den - r + inc - 1) / inc : r / absInc + 1;
        const int64_t n = std::min(left, hi - i + 1);
        const int64_t a = start + dir * i, b = start + dir * (i + n - 1);
        if (xMajor) row(bb + minor * SCREEN_WIDTH + std::min(a, b), int(n));
        else column(bb + a * SCREEN_WIDTH + minor, int(n), dir * SCREEN_WIDTH);
        i += n;
        r += n * inc;
        if (rising) r -= den, ++minor;
        else r += den, --minor;
      }
      return;
    }
    const int64_t majorStep = dir * majorStride;
    const int64_t minorStep = rising ? minorStride : -minorStride;
    int64_t at = (start + dir * lo) * majorStride + minor * minorStride;
    if (rising) {
      for (int64_t i = lo; i <= hi; ++i, at += majorStep) {
        bb[at] = put(bb[at]);
        r += inc;
        if (r >= den) r -= den, at += minorStep;
      }
    } else {
      for (int64_t i = lo; i <= hi; ++i, at += majorStep) {
        bb[at] = put(bb[at]);
        r += inc;
        if (r < 0) r += den, at += minorStep;
      }
    }
  };
  const int src = srcBlend_, dst = dstBlend_;
  const SpanKernels& k = bestSpans();
  // A column of n pixels, each blended by put.
  auto columnOf = [](auto put) {
    return [put](uint32_t* d, int n, int64_t stride) {
      for (int i = 0; i < n; ++i, d += stride) *d = put(*d);
    };
  };
  switch (pixel::blendMode(src, dst)) {
    case BlendMode::Alpha:
      if ((colour >> 24) == 255) {
        auto put = [colour](uint32_t) { return colour; };
        walk(put, [&](uint32_t* d, int n) { std::fill(d, d + n, colour); }, columnOf(put));
      } else if ((colour >> 24) != 0) {
        auto put = [colour](uint32_t d) { return pixel::blendAlpha(d, colour); };
        walk(put, [&](uint32_t* d, int n) { k.constantAlpha(d, n, colour); }, columnOf(put));
      }
      break;
    case BlendMode::Add: {
      auto put = [colour](uint32_t d) { return pixel::blendAdd(d, colour); };
      walk(put, [&](uint32_t* d, int n) { k.constantAdd(d, n, colour); }, columnOf(put));
      break;
    }
    case BlendMode::Other: {
      auto put = [colour, src, dst](uint32_t d) { return pixel::blendOther(d, colour, src, dst); };
      walk(put,
           [put](uint32_t* d, int n) {
             for (int i = 0; i < n; ++i) d[i] = put(d[i]);
           },
           columnOf(put));
      break;
    }
  }
}

void RenderDevice::drawClipped(const DeviceTexture& image, int imageWidth, int imageHeight,
                               int x, int y, PixelRect clip, uint32_t alpha) {
  if (!inScene_ || discardPixels_) return;
  imageWidth = std::min(imageWidth, image.width());
  imageHeight = std::min(imageHeight, image.height());
  const int64_t left = std::max<int64_t>({0, clip.left, x});
  const int64_t top = std::max<int64_t>({0, clip.top, y});
  const int64_t right = std::min<int64_t>({SCREEN_WIDTH, clip.right, int64_t(x) + imageWidth});
  const int64_t bottom =
      std::min<int64_t>({SCREEN_HEIGHT, clip.bottom, int64_t(y) + imageHeight});
  for (int64_t py = top; py < bottom; ++py) {
    uint32_t* d = target_ + py * SCREEN_WIDTH;
    const uint32_t* s = image.texels() + (py - y) * image.width();
    for (int64_t px = left; px < right; ++px) {
      uint32_t t = s[px - x];
      if (alpha != 255) t = (t & 0xFFFFFFu) | pixel::mul255(t >> 24, alpha) << 24;
      d[px] = pixel::blendAlpha(d[px], t);
    }
  }
}

}  // namespace platform
