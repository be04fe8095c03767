// Copying the back buffer into a window-sized picture, each window pixel
// taking the nearest back-buffer pixel: a straight copy at the same size, a
// doubled pixel at twice the width, and any other ratio through a table of
// columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_device.h"

namespace platform {

struct PixelPlane {
  uint32_t* pixels;
  int width, height;
  size_t pitch;  // in pixels
};

// Writes the window pixels of destination that lie inside target; window
// pixel (x, y) takes the source pixel
//   (source.left + (x - destination.left) * srcW / dstW,
//    source.top + (y - destination.top) * srcH / dstH).
// The pixels outside destination are left alone. columns is scratch space.
// source lies within the pixels' own width and height, destination and
// source are not empty.
void scaleNearest(const uint32_t* pixels, size_t pitch, PixelRect source, PixelPlane target,
                  PixelRect destination, std::vector<int>& columns);

}  // namespace platform
