// A device drawing in its presenter's window picture shows, present after
// present, exactly what one drawing in its own buffer shows: through shakes,
// frames drawn over the last one without a clear, a refused present and a
// window that goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/render_device.h"

namespace {

using platform::PixelRect;
using platform::Presenter;
using platform::RenderDevice;
using platform::ScreenVertex;

constexpr int W = platform::SCREEN_WIDTH, H = platform::SCREEN_HEIGHT;
constexpr uint32_t kGarbage = 0xFF12AB34u;

// A window of the picture's own size that keeps what it shows, as a window
// surface does, and offers itself to draw in after an unmoved present when
// offers is set.
class WindowPresenter : public Presenter {
 public:
  explicit WindowPresenter(bool offers) : offers_(offers) {}
  bool present(const uint32_t* pixels, PixelRect source, PixelRect destination) override {
    if (refuseNext) {
      refuseNext = false;
      unmoved_ = false;
      return false;
    }
    EXPECT_TRUE(source.left == 0 && source.top == 0 && source.right == W && source.bottom == H);
    const int dx = destination.left, dy = destination.top;
    unmoved_ = dx == 0 && dy == 0 && destination.right == W && destination.bottom == H;
    if (pixels == window.data()) {
      EXPECT_TRUE(unmoved_) << "a moved picture drawn in the window itself";
      ++inPlace;
    } else {
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const int sx = x - dx, sy = y - dy;
          window[size_t(y) * W + x] =
              sx >= 0 && sx < W && sy >= 0 && sy < H ? pixels[size_t(sy) * W + sx] : 0xFF000000u;
        }
    }
    shown.push_back(window);
    return true;
  }
  void reset() override { unmoved_ = false; }
  bool pacesAtSixtyHz() const override { return false; }
  uint32_t* drawingPlane() override { return offers_ && unmoved_ ? window.data() : nullptr; }

  // The window changes size: a new one, holding none of the old pixels.
  void loseWindow() {
    takePlaneBack();
    unmoved_ = false;
    std::fill(window.begin(), window.end(), kGarbage);
  }

  std::vector<uint32_t> window = std::vector<uint32_t>(size_t(W) * H, kGarbage);
  std::vector<std::vector<uint32_t>> shown;
  bool refuseNext = false;
  int inPlace = 0;

 private:
  bool offers_;
  bool unmoved_ = false;
};

void quad(RenderDevice& d, float x, float y, float size, uint32_t colour) {
  const ScreenVertex v[4] = {{x, y, 0, 1, colour, 0, 0},
                             {x + size, y, 0, 1, colour, 0, 0},
                             {x + size, y + size, 0, 1, colour, 0, 0},
                             {x, y + size, 0, 1, colour, 0, 0}};
  d.setTexture(nullptr);
  d.drawTriangleFan(v, 4);
}

constexpr PixelRect kWhole{0, 0, W, H};

// One run of frames; every present's picture in the window.
struct Frames {
  explicit Frames(bool offers) {
    auto owned = std::make_unique<WindowPresenter>(offers);
    presenter = owned.get();
    device = std::make_unique<RenderDevice>(std::move(owned));
  }
  // A whole frame: cleared, a square that moves each frame.
  void drawn(int frame) {
    device->clear(0xFF000000u | uint32_t(frame * 0x010203));
    device->beginScene();
    quad(*device, float(20 + 7 * frame), float(30 + 5 * frame), 40, 0xFFE0C040u);
    device->endScene();
  }
  // Drawn over the last frame without a clear: a half-covering square.
  void overlay(int frame) {
    device->beginScene();
    quad(*device, float(300 - 9 * frame), 200, 64, 0x8040A0FFu);
    device->endScene();
  }
  void present(PixelRect destination = kWhole) { device->present(kWhole, destination); }

  WindowPresenter* presenter;
  std::unique_ptr<RenderDevice> device;
};

// The same frames, shakes, refusals and window losses for both runs.
void play(Frames& run) {
  for (int frame = 0; frame < 14; ++frame) {
    switch (frame) {
      case 4: case 9:  // drawn and shaken
        run.drawn(frame);
        run.present({3, -2, W + 3, H - 2});
        break;
      case 5: case 10:  // after a shake, not drawn again but drawn over
        run.overlay(frame);
        run.present();
        break;
      case 7:  // the window is made anew between frames
        run.presenter->loseWindow();
        run.overlay(frame);
        run.present();
        break;
      case 11:  // the display refuses once
        run.overlay(frame);
        run.presenter->refuseNext = true;
        run.present();
        break;
      default:
        if (frame % 3 == 2) run.overlay(frame);
        else run.drawn(frame);
        run.present();
        break;
    }
  }
}

TEST(DrawingPlane, FramesDrawnInTheWindowShowWhatFramesDrawnApartShow) {
  Frames apart(false), inWindow(true);
  play(apart);
  play(inWindow);
  EXPECT_EQ(apart.presenter->inPlace, 0);
  // Most presents came straight from the window; the first and those after
  // a shake, a loss or a refusal were copied in.
  EXPECT_GE(inWindow.presenter->inPlace, 5);
  ASSERT_EQ(inWindow.presenter->shown.size(), apart.presenter->shown.size());
  for (size_t i = 0; i < apart.presenter->shown.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "present " << i);
    const auto& want = apart.presenter->shown[i];
    const auto& got = inWindow.presenter->shown[i];
    const auto wrong = std::mismatch(want.begin(), want.end(), got.begin());
    if (wrong.first != want.end()) {
      const size_t at = size_t(wrong.first - want.begin());
      ADD_FAILURE() << "pixel " << at % W << "," << at / W << ": " << std::hex << *wrong.second
                    << " not " << *wrong.first;
    }
  }
  // And the device's picture is the frame as drawn either way.
  EXPECT_TRUE(std::equal(apart.device->pixels(), apart.device->pixels() + W * H,
                         inWindow.device->pixels()));
}

}  // namespace
