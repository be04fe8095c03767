// Set-up of the display from the settings, the refresh-rate switch, whether
// the display may pace the game, and presenting, on the headless display.
#include <gtest/gtest.h>

#include "game/graphics/graphics.h"
#include "platform/platform.h"
#include "platform/render_device.h"

namespace {

using platform::headlessDisplay;
using platform::PixelRect;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::useHeadless(); }
  void TearDown() override {
    delete graphics;
    graphics = nullptr;
  }
  int start(DisplaySettings s) {
    delete graphics;
    graphics = new Graphics;
    return graphics->init(nullptr, s);
  }
  static DisplaySettings fullScreen(int width, int height) {
    DisplaySettings s;
    s.fullScreen = 1;
    s.vsyncWait = 1;
    s.width = width;
    s.height = height;
    return s;
  }
};

TEST_F(DisplayTest, WindowedChangesNoDisplayModeAndPacesByTimer) {
  DisplaySettings s;
  s.fullScreen = 0;
  s.vsyncWait = 1;
  s.bit32 = 1;
  ASSERT_EQ(start(s), 0);
  EXPECT_EQ(headlessDisplay().switchedTo.width, 0);
  EXPECT_FALSE(headlessDisplay().vsync);
  EXPECT_FALSE(graphics->vsyncPaces());
}

TEST_F(DisplayTest, FullScreenSwitchesToSixtyHzAtTheDepthAsked) {
  ASSERT_EQ(start(fullScreen(800, 600)), 0);
  EXPECT_EQ(headlessDisplay().switchedTo.refreshRate, 60);
  EXPECT_EQ(headlessDisplay().switchedTo.bitsPerPixel, 16);
  EXPECT_TRUE(headlessDisplay().vsync);
  EXPECT_TRUE(graphics->vsyncPaces());
  DisplaySettings s = fullScreen(800, 600);
  s.bit32 = 1;
  ASSERT_EQ(start(s), 0);
  EXPECT_EQ(headlessDisplay().switchedTo.bitsPerPixel, 32);
}

TEST_F(DisplayTest, NoSixtyHzModeOfTheSizeEndsSetUpWithFourBeforeAnyDevice) {
  headlessDisplay().modes = {{800, 600, 75, 32}, {1024, 768, 60, 32}};
  EXPECT_EQ(start(fullScreen(800, 600)), 4);
  EXPECT_FALSE(headlessDisplay().opened);
  EXPECT_EQ(graphics->device, nullptr);
  // The refusal comes before the renderer choice is looked at.
  DisplaySettings s = fullScreen(800, 600);
  s.hardTl = 3;
  EXPECT_EQ(start(s), 4);
  // Without the vertical-blank wait no 60 Hz mode is needed.
  s = fullScreen(800, 600);
  s.vsyncWait = 0;
  EXPECT_EQ(start(s), 0);
  EXPECT_FALSE(graphics->vsyncPaces());
}

// The mended fault: trusting the vertical blank on a display that does not
// run at 60 Hz would run the game too fast, so the timer keeps pacing.
TEST_F(DisplayTest, VerticalBlankPacesOnlyWhenTheDisplayReallyRunsAtSixtyHz) {
  for (int rate : {120, 144, 75}) {
    headlessDisplay().refreshAfterSwitch = rate;
    ASSERT_EQ(start(fullScreen(640, 480)), 0);
    EXPECT_FALSE(graphics->vsyncPaces()) << rate;
  }
  headlessDisplay().refreshAfterSwitch = 60;
  ASSERT_EQ(start(fullScreen(640, 480)), 0);
  EXPECT_TRUE(graphics->vsyncPaces());
}

TEST_F(DisplayTest, HardTlChoosesTheRendererOrEndsWithThree) {
  struct Case {
    int hardTl, code;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 3}, {-1, 3}, {100, 3}};
  for (const Case& c : cases) {
    DisplaySettings s;
    s.fullScreen = 0;
    s.hardTl = c.hardTl;
    headlessDisplay().renderer = -1;
    EXPECT_EQ(start(s), c.code) << c.hardTl;
    EXPECT_EQ(headlessDisplay().renderer, c.code ? -1 : c.hardTl);
  }
  headlessDisplay().rendererAvailable = false;
  DisplaySettings s;
  s.fullScreen = 0;
  EXPECT_EQ(start(s), 2);
}

TEST_F(DisplayTest, PresentShowsTheWholePictureAtTheShiftedDestination) {
  DisplaySettings s;
  s.fullScreen = 0;
  s.width = 800;
  s.height = 600;
  ASSERT_EQ(start(s), 0);
  const Rect source{0, 0, 640, 480};
  graphics->present(source, Rect{0, 0, 800, 600});
  graphics->present(source, Rect{-2, 5, 798, 605});   // a shake of 5
  graphics->present(source, Rect{1, -3, 801, 597});   // and of 3
  const std::vector<PixelRect> want = {{0, 0, 800, 600}, {-2, 5, 798, 605}, {1, -3, 801, 597}};
  EXPECT_EQ(headlessDisplay().destinations, want);
  for (const PixelRect& r : headlessDisplay().sources) EXPECT_EQ(r, (PixelRect{0, 0, 640, 480}));
}

TEST_F(DisplayTest, RefusedPresentResetsOnceAndTheNextFramePresentsAgain) {
  DisplaySettings s;
  s.fullScreen = 0;
  ASSERT_EQ(start(s), 0);
  headlessDisplay().failNextPresents = 2;
  const Rect r{0, 0, 640, 480};
  graphics->present(r, r);
  EXPECT_EQ(headlessDisplay().resets, 1);
  graphics->present(r, r);
  EXPECT_EQ(headlessDisplay().resets, 2);
  graphics->present(r, r);
  EXPECT_EQ(headlessDisplay().resets, 2);
  EXPECT_EQ(headlessDisplay().destinations.size(), 1u);
  EXPECT_EQ(headlessDisplay().refusedPresents, 2);
}

}  // namespace
