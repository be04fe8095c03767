// The state half of RenderDevice: back buffer, scene, blend, present.
#include "platform/render_device.h"

#include <algorithm>

namespace platform {

namespace {

// Keeps the current picture as 32-bit pixels and hands it to a Presenter. clear and present work
// through target_, which points either at the device's own backBuffer_ or at a plane the presenter
// offers after an unmoved present. leavePlane brings the frame home before a plane is given up.
// The scene and blend calls only record state.
int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace

// Asking for 100 by 64 gives 128 by 64 zeroed texels; a side of zero or less becomes 1.
DeviceTexture::DeviceTexture(int width, int height)
    : width_(powerOfTwoAtLeast(width)),
      height_(powerOfTwoAtLeast(height)),
      texels_(size_t(width_) * size_t(height_), 0u) {}

RenderDevice::RenderDevice()
    : backBuffer_(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, 0xFF000000u), target_(backBuffer_.data()) {}

RenderDevice::RenderDevice(std::unique_ptr<Presenter> presenter) : RenderDevice() {
  presenter_ = std::move(presenter);
  if (presenter_) presenter_->lendPlaneTo(this);
}

void Presenter::takePlaneBack() {
  if (borrower_) borrower_->leavePlane();
}

RenderDevice::~RenderDevice() = default;

void RenderDevice::clear(uint32_t colour) {
  if (discardPixels_) return;
  std::fill(target_, target_ + backBuffer_.size(), colour | 0xFF000000u);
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
  const bool unmoved = isWholePicture(source) && isWholePicture(destination);
  // A moved picture (a shake) is written from our own buffer: the window's
  // then no longer holds the frame as drawn.
  if (!unmoved) leavePlane();
  // A null drawingPlane keeps the current target.
  if (presenter_->present(target_, source, destination)) {
    if (unmoved)
      if (uint32_t* plane = presenter_->drawingPlane()) target_ = plane;
    return true;
  }
  // The frame is copied home before reset, so it does not depend on the plane surviving that call.
  leavePlane();
  presenter_->reset();
  return false;
}

// The plane must hold backBuffer_.size() pixels without row padding, as they are copied in one
// run.
void RenderDevice::leavePlane() {
  if (target_ == backBuffer_.data()) return;
  std::copy(target_, target_ + backBuffer_.size(), backBuffer_.begin());
  target_ = backBuffer_.data();
}

}  // namespace platform
