// The headless display: offers the modes a test sets, records what was asked.
#include "platform/common/display_mode.h"
#include "platform/headless/display.h"
#include "platform/render_device.h"

namespace platform {
namespace {

// Shows no pixels: it logs each accepted rectangle pair in the shared headlessDisplay(), where a
// test can read it.
class HeadlessPresenter : public Presenter {
 public:
  explicit HeadlessPresenter(bool paces) : paces_(paces) {}
  bool present(const uint32_t*, PixelRect source, PixelRect destination) override {
    HeadlessDisplay& d = headlessDisplay();
    // Scripted refusals are used up one per call and leave no rectangles behind.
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

}  // namespace

// The headless display follows the same steps as the real one: the mode
// first, then the renderer.
int openHeadlessDisplay(const DisplayRequest& r, std::unique_ptr<Presenter>& presenter) {
  HeadlessDisplay& d = headlessDisplay();
  int actualRefresh = 0;
  if (r.fullScreen) {
    const ModeChoice choice = chooseDisplayMode(d.modes, r, d.desktop);
    if (!choice.sizeOffered) {
      setDisplayFailureReason(missingSizeReason(r.width, r.height));
      return 2;
    }
    if (!choice.mode) return 4;
    {
      const DisplayMode& best = d.modes[*choice.mode];
      // Recorded before the renderer is checked, so a later failure still leaves the switch on
      // record.
      d.switchedTo = best;
      // A non-zero refreshAfterSwitch stands in for a system that runs at another rate than the
      // mode chosen.
      actualRefresh = d.refreshAfterSwitch ? d.refreshAfterSwitch : best.refreshRate;
    }
  }
  if (r.renderer < 0 || r.renderer > 2) return 3;
  if (!d.rendererAvailable) return 2;
  d.renderer = r.renderer;
  // A window never waits for vsync, whatever the request says.
  d.vsync = r.fullScreen && r.vsyncWait;
  d.opened = true;
  // Pacing needs both vsync and an actual rate near sixty; in a window the rate stays 0. The
  // presenter is left untouched on every failure above.
  presenter = std::make_unique<HeadlessPresenter>(d.vsync && isSixtyHz(actualRefresh));
  return 0;
}

HeadlessDisplay& headlessDisplay() {
  static HeadlessDisplay display;
  return display;
}

}  // namespace platform
