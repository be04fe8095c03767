// The state half of RenderDevice (back buffer, scene, blend, present) and the
// headless display.
#include "platform/render_device.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/sdl_display.h"

namespace platform {

namespace {

// 640 gives 1024, 256 stays 256, and zero or less gives 1. The cap at 2^30 keeps the shift from
// overflowing int.
int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

bool isSixtyHz(int rate) { return rate >= 59 && rate <= 61; }

// Shows nothing: it records rectangles and resets in the shared headlessDisplay(). A refused
// present uses up one of failNextPresents and leaves no rectangles behind.
class HeadlessPresenter : public Presenter {
 public:
  explicit HeadlessPresenter(bool paces) : paces_(paces) {}
  bool present(const uint32_t*, PixelRect source, PixelRect destination) override {
    HeadlessDisplay& d = headlessDisplay();
    if (d.failNextPresents > 0) {
      --d.failNextPresents;
      ++d.refusedPresents;
      return false;
    }
    d.sources.push_back(source);
    d.destinations.push_back(destination);
    return true;
  }
  void reset() override { ++headlessDisplay().resets; }
  bool pacesAtSixtyHz() const override { return paces_; }

 private:
  bool paces_;
};

// The headless display follows the same steps as the real one: the 60 Hz
// mode first, then the renderer.
int openHeadlessDisplay(const DisplayRequest& r, std::unique_ptr<Presenter>& presenter) {
  HeadlessDisplay& d = headlessDisplay();
  int actualRefresh = 0;
  if (r.fullScreen) {
    const DisplayMode* best = nullptr;
    for (const DisplayMode& m : d.modes) {
      if (m.width != r.width || m.height != r.height) continue;
      if (r.vsyncWait && !isSixtyHz(m.refreshRate)) continue;
      const bool depthFits = (m.bitsPerPixel >= 24) == r.bit32;
      // The first mode of the right size is kept unless a later one has the wanted depth and it
      // has not. For 640 x 480 in 16 bits, the default list's 32-bit entry is taken first and then
      // gives way to the 16-bit one.
      if (!best || (depthFits && (best->bitsPerPixel >= 24) != r.bit32)) best = &m;
    }
    if (r.vsyncWait && !best) return 4;
    if (best) {
      // Noted before the renderer checks, so a return of 3 or 2 can still leave a switched mode on
      // record.
      d.switchedTo = *best;
      actualRefresh = d.refreshAfterSwitch ? d.refreshAfterSwitch : best->refreshRate;
    }
  }
  if (r.renderer < 0 || r.renderer > 2) return 3;
  if (!d.rendererAvailable) return 2;
  d.renderer = r.renderer;
  d.vsync = r.fullScreen && r.vsyncWait;
  d.opened = true;
  // Pacing needs the rate really reached: with refreshAfterSwitch at 75, vsync is recorded as true
  // but the presenter does not claim 60 Hz.
  presenter = std::make_unique<HeadlessPresenter>(d.vsync && isSixtyHz(actualRefresh));
  return 0;
}

}  // namespace

HeadlessDisplay& headlessDisplay() {
  static HeadlessDisplay display;
  return display;
}

int openDisplay(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter) {
  // The old presenter is destroyed before the new display is opened, so the two never overlap.
  presenter.reset();
  if (isHeadless()) return openHeadlessDisplay(request, presenter);
  return openSdlDisplay(request, presenter);
}

// The sides are rounded up separately: 20 x 70 becomes 32 x 128, 4096 texels. The texel count
// reads width_ and height_, so both must stay declared before texels_.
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

// A refused call leaves the scene that is already open as it was; endScene is harmless without
// one.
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
  // A device without a presenter counts every present as shown.
  if (!presenter_) return true;
  if (presenter_->present(backBuffer_.data(), source, destination)) return true;
  presenter_->reset();
  return false;
}

}  // namespace platform
