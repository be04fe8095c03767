/*
 * Scales a rectangle of pixels by nearest neighbour, clipped to the target. Window rows that show
 * the same source row are handled as one group: the row is built once across its width, then
 * repeated downwards. The width ratio picks one of three ways to build it, and the height ratio
 * only decides how many rows each group has.
 */
#include "platform/sdl/surface_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VX_SCALE_SSE2 1
#endif

namespace platform {
namespace {

// count window pixels from source pixel row[first], each source pixel taken
// twice, the first one only once when odd is set; into one row or two.
void doubleRow(const uint32_t* row, bool odd, uint32_t* a, uint32_t* b, size_t count) {
  size_t i = 0;
  // An odd start means the left edge cut a pair in half: five window pixels then show p0 p1 p1 p2
  // p2.
  if (odd && count > 0) {
    a[0] = row[0];
    if (b) b[0] = row[0];
    ++row;
    i = 1;
  }
#ifdef VX_SCALE_SSE2
  // Four source pixels become eight: unpacking p0 p1 p2 p3 with itself gives p0 p0 p1 p1 and p2 p2
  // p3 p3. Loads and stores are unaligned because clipping can start a row anywhere.
  for (; i + 8 <= count; i += 8, row += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i lo = _mm_unpacklo_epi32(v, v), hi = _mm_unpackhi_epi32(v, v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i + 4), hi);
    if (b) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i + 4), hi);
    }
  }
#endif
  for (; i + 2 <= count; i += 2, ++row) {
    a[i] = a[i + 1] = row[0];
    if (b) b[i] = b[i + 1] = row[0];
  }
  // One window pixel is left when the right edge cuts the last pair.
  if (i < count) {
    a[i] = row[0];
    if (b) b[i] = row[0];
  }
}

}  // namespace

void scaleNearest(const uint32_t* pixels, size_t pitch, PixelRect source, PixelPlane target,
                  PixelRect destination, std::vector<int>& columns) {
  const int srcW = source.right - source.left, srcH = source.bottom - source.top;
  const int dstW = destination.right - destination.left;
  const int dstH = destination.bottom - destination.top;
  const int x0 = std::max(0, destination.left), x1 = std::min(target.width, destination.right);
  const int y0 = std::max(0, destination.top), y1 = std::min(target.height, destination.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t count = size_t(x1 - x0);
  // With destination.left at -3 and doubled width, dx is 3: the first column is source.left + 1,
  // and the odd dx says only its second half shows.
  const int64_t dx = x0 - destination.left;  // >= 0
  const int firstColumn = source.left + int(dx * srcW / dstW);
  enum class Way { Copy, Double, Table } way = Way::Table;
  if (dstW == srcW) way = Way::Copy;
  else if (dstW == 2 * srcW) way = Way::Double;
  if (way == Way::Table) {
    // The columns are the same for every row, so they are worked out once; 2 source pixels over 3
    // window pixels give 0, 0, 1.
    columns.resize(count);
    for (int x = x0; x < x1; ++x)
      columns[size_t(x - x0)] = source.left + int(int64_t(x - destination.left) * srcW / dstW);
  }
  // Rounding down never decreases as y grows, so equal source rows are neighbours. From 480 to 720
  // rows the sequence runs 0, 0, 1, 2, 2, 3.
  const auto sourceRow = [&](int y) {
    return source.top + int(int64_t(y - destination.top) * srcH / dstH);
  };
  const auto windowRow = [&](int y) { return target.pixels + size_t(y) * target.pitch + x0; };
  for (int y = y0; y < y1;) {
    const int sy = sourceRow(y);
    // The window rows showing this source row: the first two written from
    // it, any further ones copied from the first.
    int end = y + 1;
    while (end < y1 && sourceRow(end) == sy) ++end;
    uint32_t* a = windowRow(y);
    // Null when the group has a single row, so nothing is written past it.
    uint32_t* b = end - y >= 2 ? windowRow(y + 1) : nullptr;
    const uint32_t* row = pixels + size_t(sy) * pitch;
    switch (way) {
      case Way::Copy:
        std::memcpy(a, row + firstColumn, count * 4);
        if (b) std::memcpy(b, row + firstColumn, count * 4);
        break;
      case Way::Double: doubleRow(row + firstColumn, (dx & 1) != 0, a, b, count); break;
      case Way::Table:
        for (size_t i = 0; i < count; ++i) a[i] = row[columns[i]];
        if (b) std::memcpy(b, a, count * 4);
        break;
    }
    for (int more = y + 2; more < end; ++more) std::memcpy(windowRow(more), a, count * 4);
    y = end;
  }
}

}  // namespace platform
