// The inner loops of the rasterizer's rectangle fills: one row of pixels
// blended with a constant colour, or with texels modulated by a colour. The
// plain C++ kernels are the reference; the SSE2 and AVX2 ones give the very
// same pixels, several at a time, and the best the processor runs is chosen
// once, at first use.
#pragma once
#include <cstdint>

namespace platform {

// The destination pixels are opaque, as the back buffer's always are: a
// kernel may leave alone a pixel that a blend would only make opaque.
struct SpanKernels {
  const char* name;
  // d[0..n) = blend(d[i], s): source alpha / inverse source alpha, or one / one.
  void (*constantAlpha)(uint32_t* d, int n, uint32_t s);
  void (*constantAdd)(uint32_t* d, int n, uint32_t s);
  // d[i] = blend(d[i], modulate(row[cols[i]], colour)); contiguous tells that
  // cols[i] == cols[0] + i, so the texels can be read straight through.
  void (*texturedAlpha)(uint32_t* d, int n, const uint32_t* row, const int* cols, bool contiguous,
                        uint32_t colour);
  void (*texturedAdd)(uint32_t* d, int n, const uint32_t* row, const int* cols, bool contiguous,
                      uint32_t colour);
  // A row of texels magnified twice sideways, added (one / one) to h rows
  // stride pixels apart: d[y * stride + i] = blend(d[y * stride + i],
  // modulate(texels[i / 2], colour)), each texel tinted once for all its
  // pixels.
  void (*doubledTintedAdd)(uint32_t* d, int stride, int n, int h, const uint32_t* texels,
                           uint32_t colour);
  // d[i] = modulate(texels[i], colour): a row of texels tinted once, to be
  // added from many times.
  void (*modulated)(uint32_t* d, int n, const uint32_t* texels, uint32_t colour);
  // texturedAlpha and texturedAdd over h rows at once: row y of d, stride
  // pixels after the one before, reads texel row texels + rows[y] * texWidth.
  void (*texturedAlphaRect)(uint32_t* d, int stride, int n, int h, const uint32_t* texels,
                            int texWidth, const int* rows, const int* cols, bool contiguous,
                            uint32_t colour);
  void (*texturedAddRect)(uint32_t* d, int stride, int n, int h, const uint32_t* texels,
                          int texWidth, const int* rows, const int* cols, bool contiguous,
                          uint32_t colour);
  // The same for a block of texels read straight through, as an unscaled
  // image's are: row y of d, stride pixels after the one before, reads the n
  // texels from texels + y * texWidth on. No index tables to fill or read.
  void (*texturedAlphaBlock)(uint32_t* d, int stride, int n, int h, const uint32_t* texels,
                             int texWidth, uint32_t colour);
  void (*texturedAddBlock)(uint32_t* d, int stride, int n, int h, const uint32_t* texels,
                           int texWidth, uint32_t colour);
};

const SpanKernels& scalarSpans();
// Null where the build or the processor lacks the instructions.
const SpanKernels* sse2Spans();
const SpanKernels* avx2Spans();
// The fastest of those this processor runs.
const SpanKernels& bestSpans();

}  // namespace platform
