// The display of the web backend: the page takes the presented picture
// after the frame, as RGBA bytes in the layout of the canvas's ImageData.
// It is turned into them only when the page asks, so frames run without
// being shown (a seek) cost nothing here.
#include <cstdint>
#include <vector>

#include "platform/common/span_kernels.h"
#include "platform/web/web_services.h"

namespace platform {
namespace {

std::vector<uint8_t>& canvasBytes() {
  static std::vector<uint8_t> bytes(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 4);
  return bytes;
}
const uint32_t* presented = nullptr;  // the device's picture, until its next frame
int presents = 0;

class CanvasPresenter : public Presenter {
 public:
  // The game presents its whole picture at its own size: the page scales it.
  bool present(const uint32_t* pixels, PixelRect, PixelRect) override {
    presented = pixels;
    ++presents;
    return true;
  }
  void reset() override {}
  // The page paces the frames.
  bool pacesAtSixtyHz() const override { return false; }
};

}  // namespace

int openCanvasDisplay(const DisplayRequest&, std::unique_ptr<Presenter>& presenter) {
  presenter = std::make_unique<CanvasPresenter>();
  return 0;
}

}  // namespace platform

// For the page, between frames: the last presented picture as RGBA bytes
// (opaque), and how many pictures were presented.
extern "C" const uint8_t* vxCanvasPixels() {
  using namespace platform;
  uint8_t* out = canvasBytes().data();
  if (!presented) return out;
  for (size_t i = 0; i < size_t(SCREEN_WIDTH) * SCREEN_HEIGHT; ++i) {
    const uint32_t p = presented[i];
    out[4 * i] = uint8_t(p >> 16);
    out[4 * i + 1] = uint8_t(p >> 8);
    out[4 * i + 2] = uint8_t(p);
    out[4 * i + 3] = 255;
  }
  return out;
}
extern "C" int vxCanvasPresents() { return platform::presents; }

// For the page's checks: the drawing kernels in use (the plain C++ ones).
extern "C" const char* vxSpanKernels() { return platform::bestSpans().name; }
