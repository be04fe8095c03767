// Row kernels of the rectangle fills: the reference in plain C++, and SSE2
// and AVX2 versions computing the same rounding in 16-bit lanes. The
// reference's round(x / 255) for x <= 65025 is (v + (v >> 8)) >> 8 with
// v = x + 128; writing v = 256 a + b, that is floor((257 a + b) / 256), and
// (v * 257) >> 16 = floor((257 a + b + b / 256) / 256) is the same number,
// as b / 256 < 1 cannot carry the integer 257 a + b past a multiple of 256.
// So the SIMD kernels take the high half of v * 257 in one multiply.
#include "platform/common/span_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VX_X86_SPANS 1
#endif

#include "platform/common/pixel_ops.h"

namespace platform {
namespace {

using pixel::BlendMode;

template <BlendMode M>
uint32_t blendOne(uint32_t d, uint32_t s) {
  return M == BlendMode::Add ? pixel::blendAdd(d, s) : pixel::blendAlpha(d, s);
}

template <BlendMode M>
void constantScalar(uint32_t* d, int n, uint32_t s) {
  for (int i = 0; i < n; ++i) d[i] = blendOne<M>(d[i], s);
}

template <BlendMode M>
void texturedScalar(uint32_t* d, int n, const uint32_t* row, const int* cols, bool,
                    uint32_t colour) {
  for (int i = 0; i < n; ++i) d[i] = blendOne<M>(d[i], pixel::modulate(row[cols[i]], colour));
}

// A rectangle of h rows, d's rows stride pixels apart, row y reading the
// texel row rows[y] of texels (texWidth texels apart): the row kernel of
// each row, called from one place so its set-up is done once.
#define VX_RECT_OF(ROW, ATTRIBUTES)                                                            \
  template <BlendMode M>                                                                      \
  ATTRIBUTES void ROW##Rect(uint32_t* d, int stride, int n, int h, const uint32_t* texels,     \
                            int texWidth, const int* rows, const int* cols, bool contiguous,   \
                            uint32_t colour) {                                                \
    for (int y = 0; y < h; ++y)                                                               \
      ROW<M>(d + size_t(y) * stride, n, texels + size_t(rows[y]) * texWidth, cols, contiguous, \
             colour);                                                                         \
  }

VX_RECT_OF(texturedScalar, )

template <BlendMode M>
void texturedScalarBlock(uint32_t* d, int stride, int n, int h, const uint32_t* texels,
                         int texWidth, uint32_t colour) {
  for (int y = 0; y < h; ++y) {
    uint32_t* to = d + size_t(y) * stride;
    const uint32_t* from = texels + size_t(y) * texWidth;
    for (int i = 0; i < n; ++i) to[i] = blendOne<M>(to[i], pixel::modulate(from[i], colour));
  }
}

// A block of h rows reading texels straight through: READS<M, true> for
// each row, called from one place so its set-up is done once.
#define VX_BLOCK_OF(NAME, READS, ATTRIBUTES)                                                   \
  template <BlendMode M>                                                                      \
  ATTRIBUTES void NAME(uint32_t* d, int stride, int n, int h, const uint32_t* texels,          \
                       int texWidth, uint32_t colour) {                                        \
    for (int y = 0; y < h; ++y)                                                               \
      READS<M, true>(d + size_t(y) * stride, n, texels + size_t(y) * texWidth, nullptr, colour); \
  }

void doubledTintedAddScalar(uint32_t* d, int stride, int n, int h, const uint32_t* texels,
                            uint32_t colour) {
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < n; ++i)
      d[size_t(y) * stride + i] =
          pixel::blendAdd(d[size_t(y) * stride + i], pixel::modulate(texels[i >> 1], colour));
}

void modulatedScalar(uint32_t* d, int n, const uint32_t* texels, uint32_t colour) {
  for (int i = 0; i < n; ++i) d[i] = pixel::modulate(texels[i], colour);
}

#ifdef VX_X86_SPANS
// ---- SSE2: four pixels at a time -------------------------------------------

__attribute__((target("sse2"))) inline __m128i div255x4(__m128i v) {
  return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

__attribute__((target("sse2"))) inline __m128i modulate4(__m128i t, __m128i c16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = div255x4(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), c16));
  const __m128i hi = div255x4(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), c16));
  return _mm_packus_epi16(lo, hi);
}

__attribute__((target("sse2"))) inline __m128i alphaHalf4(__m128i s16, __m128i d16) {
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
  const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return div255x4(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, ia)));
}

template <BlendMode M>
__attribute__((target("sse2"))) inline __m128i blend4(__m128i d, __m128i s) {
  if constexpr (M == BlendMode::Add) {
    return _mm_adds_epu8(d, s);  // an opaque pixel's alpha saturates: it stays opaque
  } else {
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = alphaHalf4(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = alphaHalf4(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), opaque);
  }
}

template <BlendMode M>
__attribute__((target("sse2"))) void constantSse2(uint32_t* d, int n, uint32_t s) {
  const __m128i s4 = _mm_set1_epi32(int(s));
  int i = 0;
  if constexpr (M == BlendMode::Alpha) {
    // The source's share, s * a + 128 for the rounding, is the same for
    // every pixel: each channel is then (that + d * (255 - a)) * 257 >> 16.
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(s4, zero);
    const __m128i a = _mm_set1_epi16(short(s >> 24));
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i share = _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_set1_epi16(128));
    const __m128i m257 = _mm_set1_epi16(257), opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
      __m128i* p = reinterpret_cast<__m128i*>(d + i);
      const __m128i v = _mm_loadu_si128(p);
      const __m128i lo = _mm_mulhi_epu16(
          _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), ia), share), m257);
      const __m128i hi = _mm_mulhi_epu16(
          _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), ia), share), m257);
      _mm_storeu_si128(p, _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
  } else {
    for (; i + 4 <= n; i += 4) {
      __m128i* p = reinterpret_cast<__m128i*>(d + i);
      _mm_storeu_si128(p, blend4<M>(_mm_loadu_si128(p), s4));
    }
  }
  for (; i < n; ++i) d[i] = blendOne<M>(d[i], s);
}

// Straight: pixel i reads row[i], and cols is not looked at; otherwise it
// reads row[cols[i]].
template <BlendMode M, bool Straight>
__attribute__((target("sse2"), always_inline)) inline void texturedSse2Reads(
    uint32_t* d, int n, const uint32_t* row, const int* cols, uint32_t colour) {
  const bool white = colour == 0xFFFFFFFFu;
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128());
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s4 = Straight ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i))
                          : _mm_set_epi32(int(row[cols[i + 3]]), int(row[cols[i + 2]]),
                                          int(row[cols[i + 1]]), int(row[cols[i]]));
    if (!white) s4 = modulate4(s4, c16);
    // Four texels that change nothing (no alpha; no colour to add) are passed over.
    const __m128i nothing = _mm_set1_epi32(int(M == BlendMode::Add ? 0x00FFFFFFu : 0xFF000000u));
    const __m128i none = _mm_cmpeq_epi32(_mm_and_si128(s4, nothing), _mm_setzero_si128());
    if (_mm_movemask_epi8(none) == 0xFFFF) continue;
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    if constexpr (M == BlendMode::Alpha) {
      // Cut-out texels, each wholly opaque or wholly transparent, replace
      // the pixel or leave it: a select in place of the blend.
      const __m128i full = _mm_cmpeq_epi32(_mm_and_si128(s4, nothing), nothing);
      if (_mm_movemask_epi8(_mm_or_si128(full, none)) == 0xFFFF) {
        const __m128i old = _mm_loadu_si128(p);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(full, s4), _mm_andnot_si128(full, old)));
        continue;
      }
    }
    _mm_storeu_si128(p, blend4<M>(_mm_loadu_si128(p), s4));
  }
  for (; i < n; ++i)
    d[i] = blendOne<M>(d[i], pixel::modulate(row[Straight ? i : cols[i]], colour));
}

template <BlendMode M>
__attribute__((target("sse2"), always_inline)) inline void texturedSse2(
    uint32_t* d, int n, const uint32_t* row, const int* cols, bool contiguous, uint32_t colour) {
  if (!contiguous) return texturedSse2Reads<M, false>(d, n, row, cols, colour);
  if (n > 0) texturedSse2Reads<M, true>(d, n, row + cols[0], cols, colour);
}

VX_RECT_OF(texturedSse2, __attribute__((target("sse2"))))
VX_BLOCK_OF(texturedSse2Block, texturedSse2Reads, __attribute__((target("sse2"))))

// Four texels at a time, tinted once, spread over eight pixels of each row.
__attribute__((target("sse2"))) void doubledTintedAddSse2(uint32_t* d, int stride, int n, int h,
                                                          const uint32_t* texels,
                                                          uint32_t colour) {
  const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF);
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128());
  const bool white = colour == 0xFFFFFFFFu;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i / 2));
    // Black texels stay black when tinted: nothing to add.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(t, colourBits), _mm_setzero_si128())) ==
        0xFFFF)
      continue;
    if (!white) t = modulate4(t, c16);
    const __m128i lo = _mm_unpacklo_epi32(t, t), hi = _mm_unpackhi_epi32(t, t);
    for (int y = 0; y < h; ++y) {
      __m128i* p = reinterpret_cast<__m128i*>(d + size_t(y) * stride + i);
      _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), lo));
      _mm_storeu_si128(p + 1, _mm_adds_epu8(_mm_loadu_si128(p + 1), hi));
    }
  }
  if (i < n) doubledTintedAddScalar(d + i, stride, n - i, h, texels + i / 2, colour);
}

__attribute__((target("sse2"))) void modulatedSse2(uint32_t* d, int n, const uint32_t* texels,
                                                   uint32_t colour) {
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128());
  int i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     modulate4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i)), c16));
  for (; i < n; ++i) d[i] = pixel::modulate(texels[i], colour);
}

// ---- AVX2: eight pixels at a time (unpacking and packing stay within each
// 128-bit half, so pixel order is kept) --------------------------------------

__attribute__((target("avx2"))) inline __m256i div255x8(__m256i v) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(128)),
                            _mm256_set1_epi16(257));
}

__attribute__((target("avx2"))) inline __m256i modulate8(__m256i t, __m256i c16) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), c16));
  const __m256i hi = div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), c16));
  return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) inline __m256i alphaHalf8(__m256i s16, __m256i d16) {
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
  const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return div255x8(_mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, ia)));
}

template <BlendMode M>
__attribute__((target("avx2"))) inline __m256i blend8(__m256i d, __m256i s) {
  if constexpr (M == BlendMode::Add) {
    return _mm256_adds_epu8(d, s);  // an opaque pixel's alpha saturates: it stays opaque
  } else {
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = alphaHalf8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = alphaHalf8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque);
  }
}

// All ones in the lanes below k, zero in the others.
__attribute__((target("avx2"))) inline __m256i lanesBelow(int k) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight tinted texels blended onto the eight pixels at p. Under the alpha
// blend, eight texels of no alpha are passed over, and cut-out texels (each
// wholly opaque or wholly transparent) replace the pixel or leave it: a
// select in place of the blend. Black texels are added all the same: along a
// soft-edged glow a test for them would go one way and the other in turns,
// and its mispredicted branches would cost more than the adds.
template <BlendMode M>
__attribute__((target("avx2"), always_inline)) inline void blendTexels8(__m256i* p, __m256i s8) {
  if constexpr (M == BlendMode::Alpha) {
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    if (_mm256_testz_si256(s8, alphaBits)) return;
    const __m256i a = _mm256_and_si256(s8, alphaBits);
    const __m256i full = _mm256_cmpeq_epi32(a, alphaBits);
    const __m256i none = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    if (_mm256_movemask_epi8(_mm256_or_si256(full, none)) == -1) {
      _mm256_storeu_si256(p, _mm256_blendv_epi8(_mm256_loadu_si256(p), s8, full));
      return;
    }
  }
  _mm256_storeu_si256(p, blend8<M>(_mm256_loadu_si256(p), s8));
}

template <BlendMode M>
__attribute__((target("avx2"))) void constantAvx2(uint32_t* d, int n, uint32_t s) {
  const __m256i s8 = _mm256_set1_epi32(int(s));
  int i = 0;
  if constexpr (M == BlendMode::Alpha) {
    // As in the SSE2 kernel: the source's share computed once.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s16 = _mm256_unpacklo_epi8(s8, zero);
    const __m256i a = _mm256_set1_epi16(short(s >> 24));
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i share = _mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_set1_epi16(128));
    const __m256i m257 = _mm256_set1_epi16(257), opaque = _mm256_set1_epi32(int(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
      __m256i* p = reinterpret_cast<__m256i*>(d + i);
      const __m256i v = _mm256_loadu_si256(p);
      const __m256i lo = _mm256_mulhi_epu16(
          _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), ia), share), m257);
      const __m256i hi = _mm256_mulhi_epu16(
          _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), ia), share), m257);
      _mm256_storeu_si256(p, _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
  } else {
    for (; i + 8 <= n; i += 8) {
      __m256i* p = reinterpret_cast<__m256i*>(d + i);
      _mm256_storeu_si256(p, blend8<M>(_mm256_loadu_si256(p), s8));
    }
  }
  if (i < n) {
    // The last up to 7 pixels in one masked step.
    const __m256i lanes = lanesBelow(n - i);
    int* p = reinterpret_cast<int*>(d + i);
    _mm256_maskstore_epi32(p, lanes, blend8<M>(_mm256_maskload_epi32(p, lanes), s8));
  }
}

// Straight: pixel i reads row[i], and cols is not looked at; otherwise it
// reads row[cols[i]].
template <BlendMode M, bool Straight>
__attribute__((target("avx2"), always_inline)) inline void texturedAvx2Reads(
    uint32_t* d, int n, const uint32_t* row, const int* cols, uint32_t colour) {
  const bool white = colour == 0xFFFFFFFFu;
  const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), _mm256_setzero_si256());
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s8 =
        Straight
            ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i))
            : _mm256_i32gather_epi32(reinterpret_cast<const int*>(row),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i)),
                                     4);
    if (!white) s8 = modulate8(s8, c16);
    blendTexels8<M>(reinterpret_cast<__m256i*>(d + i), s8);
  }
  if (i < n) {
    // The last up to 7 pixels in one masked step.
    const __m256i lanes = lanesBelow(n - i);
    __m256i s8 =
        Straight
            ? _mm256_maskload_epi32(reinterpret_cast<const int*>(row + i), lanes)
            : _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(row),
                                          _mm256_maskload_epi32(cols + i, lanes), lanes, 4);
    if (!white) s8 = modulate8(s8, c16);
    int* p = reinterpret_cast<int*>(d + i);
    _mm256_maskstore_epi32(p, lanes, blend8<M>(_mm256_maskload_epi32(p, lanes), s8));
  }
}

template <BlendMode M>
__attribute__((target("avx2"), always_inline)) inline void texturedAvx2(
    uint32_t* d, int n, const uint32_t* row, const int* cols, bool contiguous, uint32_t colour) {
  if (!contiguous) return texturedAvx2Reads<M, false>(d, n, row, cols, colour);
  if (n > 0) texturedAvx2Reads<M, true>(d, n, row + cols[0], cols, colour);
}
VX_RECT_OF(texturedAvx2, __attribute__((target("avx2"))))

// An unscaled block strip by strip: eight columns of every row, then the
// next eight, so the set-up is done once per block and a glyph's rows of
// eight pixels are one step each; the last strip of up to seven columns is
// read and written through a lane mask. The same pixels as
// texturedAvx2Reads row by row.
template <BlendMode M>
__attribute__((target("avx2"))) void texturedAvx2Block(uint32_t* d, int stride, int n, int h,
                                                      const uint32_t* texels, int texWidth,
                                                      uint32_t colour) {
  const bool white = colour == 0xFFFFFFFFu;
  const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), _mm256_setzero_si256());
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint32_t* t = texels + i;
    uint32_t* p = d + i;
    for (int y = 0; y < h; ++y, t += texWidth, p += stride) {
      __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
      if (!white) s8 = modulate8(s8, c16);
      blendTexels8<M>(reinterpret_cast<__m256i*>(p), s8);
    }
  }
  if (i < n) {
    const __m256i lanes = lanesBelow(n - i);
    const uint32_t* t = texels + i;
    uint32_t* p = d + i;
    for (int y = 0; y < h; ++y, t += texWidth, p += stride) {
      __m256i s8 = _mm256_maskload_epi32(reinterpret_cast<const int*>(t), lanes);
      if (!white) s8 = modulate8(s8, c16);
      int* q = reinterpret_cast<int*>(p);
      _mm256_maskstore_epi32(q, lanes, blend8<M>(_mm256_maskload_epi32(q, lanes), s8));
    }
  }
}

// Eight texels at a time, tinted once, spread over sixteen pixels of each row.
__attribute__((target("avx2"))) void doubledTintedAddAvx2(uint32_t* d, int stride, int n, int h,
                                                          const uint32_t* texels,
                                                          uint32_t colour) {
  const __m256i colourBits = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i c16 =
      _mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), _mm256_setzero_si256());
  const __m256i firstHalf = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i secondHalf = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  const bool white = colour == 0xFFFFFFFFu;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i / 2));
    // Black texels stay black when tinted: nothing to add.
    if (_mm256_testz_si256(t, colourBits)) continue;
    if (!white) t = modulate8(t, c16);
    const __m256i lo = _mm256_permutevar8x32_epi32(t, firstHalf);
    const __m256i hi = _mm256_permutevar8x32_epi32(t, secondHalf);
    for (int y = 0; y < h; ++y) {
      __m256i* p = reinterpret_cast<__m256i*>(d + size_t(y) * stride + i);
      _mm256_storeu_si256(p, _mm256_adds_epu8(_mm256_loadu_si256(p), lo));
      _mm256_storeu_si256(p + 1, _mm256_adds_epu8(_mm256_loadu_si256(p + 1), hi));
    }
  }
  if (i < n) {
    // The last up to 15 pixels in one masked step: lanes past the end are
    // neither read nor written.
    const int left = n - i;
    const __m256i texelLanes = lanesBelow((left + 1) / 2);
    __m256i t = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + i / 2), texelLanes);
    if (!white) t = modulate8(t, c16);
    const __m256i lo = _mm256_permutevar8x32_epi32(t, firstHalf);
    const __m256i hi = _mm256_permutevar8x32_epi32(t, secondHalf);
    const __m256i loLanes = lanesBelow(left), hiLanes = lanesBelow(left - 8);
    for (int y = 0; y < h; ++y) {
      int* p = reinterpret_cast<int*>(d + size_t(y) * stride + i);
      _mm256_maskstore_epi32(p, loLanes, _mm256_adds_epu8(_mm256_maskload_epi32(p, loLanes), lo));
      if (left > 8)
        _mm256_maskstore_epi32(p + 8, hiLanes,
                               _mm256_adds_epu8(_mm256_maskload_epi32(p + 8, hiLanes), hi));
    }
  }
}

__attribute__((target("avx2"))) void modulatedAvx2(uint32_t* d, int n, const uint32_t* texels,
                                                   uint32_t colour) {
  const __m256i c16 =
      _mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), _mm256_setzero_si256());
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(d + i),
        modulate8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i)), c16));
  for (; i < n; ++i) d[i] = pixel::modulate(texels[i], colour);
}
#endif
#undef VX_RECT_OF
#undef VX_BLOCK_OF

constexpr SpanKernels kScalar{"scalar", constantScalar<BlendMode::Alpha>,
                              constantScalar<BlendMode::Add>, texturedScalar<BlendMode::Alpha>,
                              texturedScalar<BlendMode::Add>, doubledTintedAddScalar,
                              modulatedScalar, texturedScalarRect<BlendMode::Alpha>,
                              texturedScalarRect<BlendMode::Add>,
                              texturedScalarBlock<BlendMode::Alpha>,
                              texturedScalarBlock<BlendMode::Add>};
#ifdef VX_X86_SPANS
constexpr SpanKernels kSse2{"SSE2", constantSse2<BlendMode::Alpha>, constantSse2<BlendMode::Add>,
                            texturedSse2<BlendMode::Alpha>, texturedSse2<BlendMode::Add>,
                            doubledTintedAddSse2, modulatedSse2, texturedSse2Rect<BlendMode::Alpha>,
                            texturedSse2Rect<BlendMode::Add>,
                            texturedSse2Block<BlendMode::Alpha>, texturedSse2Block<BlendMode::Add>};
constexpr SpanKernels kAvx2{"AVX2", constantAvx2<BlendMode::Alpha>, constantAvx2<BlendMode::Add>,
                            texturedAvx2<BlendMode::Alpha>, texturedAvx2<BlendMode::Add>,
                            doubledTintedAddAvx2, modulatedAvx2, texturedAvx2Rect<BlendMode::Alpha>,
                            texturedAvx2Rect<BlendMode::Add>,
                            texturedAvx2Block<BlendMode::Alpha>, texturedAvx2Block<BlendMode::Add>};
#endif

}  // namespace

const SpanKernels& scalarSpans() { return kScalar; }

const SpanKernels* sse2Spans() {
#ifdef VX_X86_SPANS
  return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr;
#else
  return nullptr;
#endif
}

const SpanKernels* avx2Spans() {
#ifdef VX_X86_SPANS
  return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
#else
  return nullptr;
#endif
}

const SpanKernels& bestSpans() {
  static const SpanKernels& best = [] () -> const SpanKernels& {
    if (const SpanKernels* k = avx2Spans()) return *k;
    if (const SpanKernels* k = sse2Spans()) return *k;
    return kScalar;
  }();
  return best;
}

}  // namespace platform
