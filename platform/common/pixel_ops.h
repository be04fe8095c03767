// Per-pixel arithmetic of the software device: colour modulation and the
// blend factors. Channels are 8-bit, products are rounded to nearest.
#pragma once
#include <algorithm>
#include <cstdint>

namespace platform::pixel {

// round(a * b / 255) for a, b in 0..255, exact.
inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

// round(v / 255) for v in 0..65025, exact.
inline uint32_t div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// Texel x vertex colour, channel by channel (alpha too).
inline uint32_t modulate(uint32_t t, uint32_t c) {
  if (c == 0xFFFFFFFFu) return t;
  return mul255(t >> 24, c >> 24) << 24 | mul255((t >> 16) & 255, (c >> 16) & 255) << 16 |
         mul255((t >> 8) & 255, (c >> 8) & 255) << 8 | mul255(t & 255, c & 255);
}

enum class BlendMode { Alpha, Add, Other };

inline BlendMode blendMode(int src, int dst) {
  if (src == 5 && dst == 6) return BlendMode::Alpha;
  if (src == 2 && dst == 2) return BlendMode::Add;
  return BlendMode::Other;
}

// Source alpha / inverse source alpha. The back buffer has no alpha of its
// own (X8R8G8B8), so the stored alpha byte is always opaque.
inline uint32_t blendAlpha(uint32_t d, uint32_t s) {
  uint32_t a = s >> 24;
  if (a == 255) return s;
  if (a == 0) return d;
  uint32_t ia = 255 - a;
  uint32_t r = div255(((s >> 16) & 255) * a + ((d >> 16) & 255) * ia);
  uint32_t g = div255(((s >> 8) & 255) * a + ((d >> 8) & 255) * ia);
  uint32_t b = div255((s & 255) * a + (d & 255) * ia);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// One / one: colours add and saturate.
inline uint32_t blendAdd(uint32_t d, uint32_t s) {
  uint32_t r = std::min<uint32_t>(255, ((s >> 16) & 255) + ((d >> 16) & 255));
  uint32_t g = std::min<uint32_t>(255, ((s >> 8) & 255) + ((d >> 8) & 255));
  uint32_t b = std::min<uint32_t>(255, (s & 255) + (d & 255));
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Factor of one channel for any of the device's blend codes (1..10); unknown
// codes count as one. sc/dc: source and destination channel, sa: source alpha.
inline uint32_t factor(int code, uint32_t sc, uint32_t dc, uint32_t sa) {
  switch (code) {
    case 1: return 0;
    case 3: return sc;
    case 4: return 255 - sc;
    case 5: return sa;
    case 6: return 255 - sa;
    case 7: return 255;  // destination alpha: the back buffer is opaque
    case 8: return 0;
    case 9: return dc;
    case 10: return 255 - dc;
    default: return 255;
  }
}

inline uint32_t blendOther(uint32_t d, uint32_t s, int src, int dst) {
  uint32_t sa = s >> 24, out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
    uint32_t v = mul255(sc, factor(src, sc, dc, sa)) + mul255(dc, factor(dst, sc, dc, sa));
    out |= std::min<uint32_t>(255, v) << shift;
  }
  return out;
}

template <BlendMode M>
inline uint32_t blend(uint32_t d, uint32_t s, int src, int dst) {
  if constexpr (M == BlendMode::Alpha) {
    (void)src, (void)dst;
    return blendAlpha(d, s);
  } else if constexpr (M == BlendMode::Add) {
    (void)src, (void)dst;
    return blendAdd(d, s);
  } else {
    return blendOther(d, s, src, dst);
  }
}

}  // namespace platform::pixel
