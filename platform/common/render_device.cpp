// The state half of RenderDevice: back buffer, scene, blend, present.
#include "platform/render_device.h"

#include <algorithm>

namespace platform {

namespace {

int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace

DeviceTexture::DeviceTexture(int width, int height)
    : width_(powerOfTwoAtLeast(width)),
      height_(powerOfTwoAtLeast(height)),
      texels_(size_t(width_) * size_t(height_), 0u) {}

RenderDevice::RenderDevice() : backBuffer_(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, 0xFF000000u) {}

RenderDevice::RenderDevice(std::unique_ptr<Presenter> presenter) : RenderDevice() {
  presenter_ = std::move(presenter);
}

RenderDevice::~RenderDevice() = default;

void RenderDevice::clear(uint32_t colour) {
  if (discardPixels_) return;
  std::fill(backBuffer_.begin(), backBuffer_.end(), colour | 0xFF000000u);
}

bool RenderDevice::beginScene() {
  if (inScene_) return false;
  inScene_ = true;
  return true;
}

void RenderDevice::endScene() { inScene_ = false; }

void RenderDevice::setBlend(int source, int destination) {
  srcBlend_ = source;
  dstBlend_ = destination;
}

bool RenderDevice::present(PixelRect source, PixelRect destination) {
  if (!presenter_) return true;
  if (presenter_->present(backBuffer_.data(), source, destination)) return true;
  presenter_->reset();
  return false;
}

}  // namespace platform
