// Set-up of the display from the settings, the refresh-rate switch, whether
// the display may pace the game, and presenting, on the headless display.
#include <gtest/gtest.h>

#include "game/graphics/graphics.h"
#include "platform/headless/backend.h"
#include "platform/headless/display.h"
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

// Without the vertical-blank wait: the desktop's own rate when it already
// has the size (nothing changes on screen), else the rate nearest 60 Hz, not
// the highest one of the size.
TEST_F(DisplayTest, WithoutVsyncTheDesktopsRateOrTheOneNearestSixty) {
  struct Case {
    const char* what;
    int width, height;
    int rate, bits;  // of the mode switched to
  };
  headlessDisplay().desktop = {1280, 1024, 75, 32};
  headlessDisplay().modes = {{640, 480, 85, 32},   {640, 480, 75, 32},   {640, 480, 60, 32},
                             {800, 600, 85, 32},   {800, 600, 56, 32},   {800, 600, 72, 32},
                             {1280, 1024, 85, 32}, {1280, 1024, 75, 32}, {1280, 1024, 60, 32},
                             {1024, 768, 85, 16},  {1024, 768, 70, 16},  {1024, 768, 70, 32}};
  const Case cases[] = {
      {"60 Hz offered", 640, 480, 60, 32},
      {"none at 60: the nearest", 800, 600, 56, 32},
      {"the desktop's size keeps its rate", 1280, 1024, 75, 32},
      {"the rate before the depth", 1024, 768, 70, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisplaySettings s = fullScreen(c.width, c.height);
    s.vsyncWait = 0;
    ASSERT_EQ(start(s), 0);
    EXPECT_EQ(headlessDisplay().switchedTo.width, c.width);
    EXPECT_EQ(headlessDisplay().switchedTo.refreshRate, c.rate);
    EXPECT_EQ(headlessDisplay().switchedTo.bitsPerPixel, c.bits);
  }
  // With the wait, the desktop's size still takes 60 Hz.
  ASSERT_EQ(start(fullScreen(1280, 1024)), 0);
  EXPECT_EQ(headlessDisplay().switchedTo.refreshRate, 60);
}

// A size the display has no mode of: the failed-device code, with the size
// named for the box, whether or not the vertical blank is waited for.
TEST_F(DisplayTest, ASizeWithoutAnyModeFailsTheDeviceAndNamesTheSize) {
  for (int vsync : {0, 1}) {
    DisplaySettings s = fullScreen(1000, 700);
    s.vsyncWait = vsync;
    EXPECT_EQ(start(s), 2) << vsync;
    EXPECT_FALSE(headlessDisplay().opened);
    EXPECT_EQ(platform::displayFailureReason(), "この画面には 1000×700 の画面モードがありません");
  }
  // The next start that succeeds has nothing more to say.
  ASSERT_EQ(start(fullScreen(640, 480)), 0);
  EXPECT_EQ(platform::displayFailureReason(), "");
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
