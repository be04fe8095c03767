// Every SIMD kernel of the rectangle fills against the plain C++ reference,
// pixel for pixel: both blend modes, white and tinted colours, texel alphas
// of 0, 255 and between (blocks of cut-out texels only, and blocks where one
// texel in between spoils the cut-out), straight and scattered texel reads,
// texel rows magnified twice onto several rows at once, and lengths that
// leave every possible tail after the 4-, 8- and 16-pixel blocks.
#include "platform/common/span_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<const platform::SpanKernels*> simdKernels() {
  std::vector<const platform::SpanKernels*> k;
  if (auto* s = platform::sse2Spans()) k.push_back(s);
  if (auto* a = platform::avx2Spans()) k.push_back(a);
  return k;
}

struct Case {
  const char* name;
  uint32_t colour;
  // 0: texel alphas 0 or 255 only; 1: any; 2: all zero; 3: 0 or 255 but
  // for one texel in twelve, of an alpha between
  int alphaKind;
  bool scattered;
};

const Case kCases[] = {
    {"white, any alpha", 0xFFFFFFFF, 1, false},
    {"white, cut-out alpha", 0xFFFFFFFF, 0, false},
    {"tinted, any alpha", 0xC08040FF, 1, false},
    {"grey glow, scattered", 0xFF606060, 1, true},
    {"half-transparent colour, scattered", 0x80FF7F00, 0, true},
    {"transparent texels", 0xFFFFFFFF, 2, false},
    {"colour of no alpha", 0x00FFFFFF, 1, true},
    {"cut-out spoilt now and then", 0xFFFFFFFF, 3, false},
    {"tinted cut-out spoilt now and then, scattered", 0xFFC08040, 3, true},
    {"half-transparent colour over a cut-out", 0x80FFFFFF, 0, false},
};

uint32_t texel(std::mt19937& rng, int alphaKind) {
  uint32_t v = rng();
  uint32_t a = alphaKind == 2 ? 0 : alphaKind == 1 ? v >> 24 : (v & 1 ? 0xFF : 0);
  if (alphaKind == 3 && (v >> 24) % 12 == 0) a = 1 + (v >> 8) % 254;
  // Black texels too: an added black changes nothing.
  if ((v & 6) == 0) v &= 0xFF000000u;
  return a << 24 | (v & 0xFFFFFF);
}

TEST(SpanKernels, EverySimdKernelGivesTheReferencePixels) {
  const platform::SpanKernels& ref = platform::scalarSpans();
  const auto kernels = simdKernels();
  if (kernels.empty()) GTEST_SKIP() << "no SIMD kernels on this processor";
  std::mt19937 rng(2024);
  for (const platform::SpanKernels* k : kernels) {
    for (const Case& c : kCases) {
      for (int n = 0; n <= 41; ++n) {
        SCOPED_TRACE(testing::Message() << k->name << ", " << c.name << ", " << n << " pixels");
        std::vector<uint32_t> row(96);
        for (uint32_t& t : row) t = texel(rng, c.alphaKind);
        std::vector<int> cols(n);
        const int first = int(rng() % 8);
        for (int i = 0; i < n; ++i) cols[i] = c.scattered ? first + i / 2 + int(rng() % 3) : first + i;
        std::vector<uint32_t> dest(n);
        for (uint32_t& d : dest) d = 0xFF000000u | (rng() & 0xFFFFFF);  // opaque, as the back buffer
        const uint32_t constant = texel(rng, c.alphaKind);
        using Constant = void (*)(uint32_t*, int, uint32_t);
        using Textured = void (*)(uint32_t*, int, const uint32_t*, const int*, bool, uint32_t);
        const std::pair<Constant, Constant> constants[] = {{ref.constantAlpha, k->constantAlpha},
                                                           {ref.constantAdd, k->constantAdd}};
        const std::pair<Textured, Textured> textured[] = {{ref.texturedAlpha, k->texturedAlpha},
                                                          {ref.texturedAdd, k->texturedAdd}};
        for (const auto& [want, got] : constants) {
          std::vector<uint32_t> a = dest, b = dest;
          want(a.data(), n, constant);
          got(b.data(), n, constant);
          ASSERT_EQ(a, b) << "constant " << std::hex << constant;
        }
        for (const auto& [want, got] : textured) {
          std::vector<uint32_t> a = dest, b = dest;
          want(a.data(), n, row.data(), cols.data(), !c.scattered, c.colour);
          got(b.data(), n, row.data(), cols.data(), !c.scattered, c.colour);
          ASSERT_EQ(a, b) << "textured";
        }
        // Magnified twice onto one, two and three rows of a wider picture:
        // each row gets the whole run, the pixels between rows none.
        for (int h = 1; h <= 3; ++h) {
          const int stride = n + 5;
          std::vector<uint32_t> a(size_t(stride) * h);
          for (uint32_t& d : a) d = 0xFF000000u | (rng() & 0xFFFFFF);
          std::vector<uint32_t> b = a;
          ref.doubledTintedAdd(a.data(), stride, n, h, row.data() + first, c.colour);
          k->doubledTintedAdd(b.data(), stride, n, h, row.data() + first, c.colour);
          ASSERT_EQ(a, b) << "doubled onto " << h << " rows";
        }
        {
          std::vector<uint32_t> a(n, 0xDEADBEEFu), b = a;
          ref.modulated(a.data(), n, row.data() + first, c.colour);
          k->modulated(b.data(), n, row.data() + first, c.colour);
          ASSERT_EQ(a, b) << "modulated";
        }
      }
    }
  }
}

// The rectangle kernels: rows of the destination a stride apart, each row
// reading its own texel row (repeated, skipped, out of order), against the
// reference row kernel called row by row.
TEST(SpanKernels, RectanglesBlendEachRowFromItsOwnTexelRow) {
  const platform::SpanKernels& ref = platform::scalarSpans();
  std::vector<const platform::SpanKernels*> kernels = simdKernels();
  kernels.push_back(&ref);
  std::mt19937 rng(77);
  constexpr int texWidth = 64, texRows = 8, stride = 70;
  const int rows[] = {0, 0, 3, 1, 7, 7, 7, 2, 5};
  for (const platform::SpanKernels* k : kernels)
    for (const Case& c : kCases)
      for (int n : {1, 7, 8, 13, 33}) {
        for (int h : {1, 2, 9}) {
          SCOPED_TRACE(testing::Message() << k->name << ", " << c.name << ", " << n << " x " << h);
          std::vector<uint32_t> texels(texWidth * texRows);
          for (uint32_t& t : texels) t = texel(rng, c.alphaKind);
          std::vector<int> cols(n);
          for (int i = 0; i < n; ++i) cols[i] = c.scattered ? i / 2 + int(rng() % 3) : 3 + i;
          std::vector<uint32_t> dest(stride * h);
          for (uint32_t& d : dest) d = 0xFF000000u | (rng() & 0xFFFFFF);
          using Row = void (*)(uint32_t*, int, const uint32_t*, const int*, bool, uint32_t);
          using Rect = void (*)(uint32_t*, int, int, int, const uint32_t*, int, const int*,
                                const int*, bool, uint32_t);
          const std::pair<Row, Rect> pairs[] = {{ref.texturedAlpha, k->texturedAlphaRect},
                                                {ref.texturedAdd, k->texturedAddRect}};
          for (const auto& [row, rect] : pairs) {
            std::vector<uint32_t> a = dest, b = dest;
            for (int y = 0; y < h; ++y)
              row(a.data() + y * stride, n, texels.data() + rows[y] * texWidth, cols.data(),
                  !c.scattered, c.colour);
            rect(b.data(), stride, n, h, texels.data(), texWidth, rows, cols.data(), !c.scattered,
                 c.colour);
            ASSERT_EQ(a, b);
          }
        }
      }
}

// The block kernels of unscaled images: h rows, each reading its n texels
// straight on from its own texel row, against the reference row kernel row
// by row. The block starts inside the texture and its rows are texWidth
// apart, so a kernel that read one row for all, stepped by the destination's
// stride, or ran past n would show.
TEST(SpanKernels, BlocksReadEachRowsTexelsStraightOn) {
  const platform::SpanKernels& ref = platform::scalarSpans();
  std::vector<const platform::SpanKernels*> kernels = simdKernels();
  kernels.push_back(&ref);
  std::mt19937 rng(78);
  constexpr int texWidth = 64, texRows = 12, stride = 70, firstRow = 2, firstCol = 5;
  for (const platform::SpanKernels* k : kernels)
    for (const Case& c : kCases)
      for (int n : {1, 3, 8, 9, 17, 40})
        for (int h : {1, 2, 8, 10}) {
          SCOPED_TRACE(testing::Message() << k->name << ", " << c.name << ", " << n << " x " << h);
          std::vector<uint32_t> texels(texWidth * texRows);
          for (uint32_t& t : texels) t = texel(rng, c.alphaKind);
          std::vector<int> cols(n);
          for (int i = 0; i < n; ++i) cols[i] = firstCol + i;
          std::vector<uint32_t> dest(stride * h);
          for (uint32_t& d : dest) d = 0xFF000000u | (rng() & 0xFFFFFF);
          using Row = void (*)(uint32_t*, int, const uint32_t*, const int*, bool, uint32_t);
          using Block = void (*)(uint32_t*, int, int, int, const uint32_t*, int, uint32_t);
          const std::pair<Row, Block> pairs[] = {{ref.texturedAlpha, k->texturedAlphaBlock},
                                                 {ref.texturedAdd, k->texturedAddBlock}};
          const uint32_t* start = texels.data() + firstRow * texWidth + firstCol;
          for (const auto& [row, block] : pairs) {
            std::vector<uint32_t> a = dest, b = dest;
            for (int y = 0; y < h; ++y)
              row(a.data() + y * stride, n, texels.data() + (firstRow + y) * texWidth, cols.data(),
                  false, c.colour);
            block(b.data(), stride, n, h, start, texWidth, c.colour);
            ASSERT_EQ(a, b);
          }
        }
}

// Every channel value against every alpha, once through each kernel, for
// texels and for constant colours.
TEST(SpanKernels, AllChannelAndAlphaPairsBlendAlike) {
  const platform::SpanKernels& ref = platform::scalarSpans();
  for (const platform::SpanKernels* k : simdKernels()) {
    SCOPED_TRACE(k->name);
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
      std::vector<uint32_t> row(256), a(256), b(256);
      std::vector<int> cols(256);
      for (uint32_t v = 0; v < 256; ++v) {
        row[v] = alpha << 24 | v << 16 | (255 - v) << 8 | (v * 7 & 255);
        cols[v] = int(v);
        a[v] = b[v] = 0xFF000000u | (255 - v) << 16 | v << 8 | (v * 13 & 255);
      }
      k->texturedAlpha(b.data(), 256, row.data(), cols.data(), true, 0xFFC08040u);
      ref.texturedAlpha(a.data(), 256, row.data(), cols.data(), true, 0xFFC08040u);
      ASSERT_EQ(a, b) << "alpha " << alpha;
      // A constant colour of this alpha over every destination value, its
      // own channels at both ends of their range and between.
      for (const uint32_t rgb : {0x000000u, 0xFFFFFFu, 0xFF0080u, 0x3C7FC3u}) {
        const uint32_t s = alpha << 24 | rgb;
        k->constantAlpha(b.data(), 256, s);
        ref.constantAlpha(a.data(), 256, s);
        ASSERT_EQ(a, b) << "constant " << std::hex << s;
      }
    }
  }
}

}  // namespace
