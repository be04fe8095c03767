// The full-screen mode rule, once in common and called by both displays:
// the same table of offered modes and requests gives the same choice from
// the rule itself, from the headless display and from the SDL display.
#include "platform/common/display_mode.h"
#include "platform/headless/backend.h"
#include "platform/headless/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render_device.h"
#include "platform/sdl/display_modes.h"

namespace {

using platform::DisplayMode;
using platform::DisplayRequest;

// One row of the table. chosen is an index into modes, empty when the request must be refused. The
// default desktop has a size that no row asks for, so its rate plays a part only in the rows that
// give their own desktop.
struct Case {
  const char* what;
  std::vector<DisplayMode> modes;
  int width, height;
  bool bit32, vsyncWait;
  std::optional<size_t> chosen;
  DisplayMode desktop = {1280, 1024, 60, 32};
};

// True when the display has a mode of the size at all.
bool sizeOffered(const Case& c) {
  // Depth and rate are left out on purpose: the 62 Hz row has its size offered and still no mode
  // chosen, and the tests tell that refusal from a missing size.
  for (const DisplayMode& m : c.modes)
    if (m.width == c.width && m.height == c.height) return true;
  return false;
}

// The 32-bit mode comes first for each size, so the 16-bit one has the odd index: 1024x768 at 16
// bits is 5.
const std::vector<DisplayMode> kOffered = {{640, 480, 60, 32},  {640, 480, 60, 16},
                                           {800, 600, 60, 32},  {800, 600, 60, 16},
                                           {1024, 768, 60, 32}, {1024, 768, 60, 16}};

// The rows set one criterion against another by placing the wrong answer first where they can.
// Without the wait the distance from 60 Hz decides: of 85, 56 and 72 the distances are 25, 4 and
// 12, so index 1 wins. A desktop of the requested size replaces 60 by its own rate, but not with
// the wait, where only 59 to 61 Hz pass.
const Case kCases[] = {
    {"32 bits of the size", kOffered, 640, 480, true, true, 0},
    {"16 bits of the size", kOffered, 640, 480, false, true, 1},
    {"another size", kOffered, 1024, 768, false, false, 5},
    {"no mode of the size", kOffered, 720, 400, true, false, std::nullopt},
    {"24 bits count as 32", {{640, 480, 60, 16}, {640, 480, 60, 24}}, 640, 480, true, true, 1},
    {"only the other depth offered", {{640, 480, 60, 32}}, 640, 480, false, true, 0},
    {"the first of equals", {{640, 480, 60, 32}, {640, 480, 60, 32}}, 640, 480, true, true, 0},
    {"the first when no depth fits", {{640, 480, 60, 32}, {640, 480, 60, 24}}, 640, 480, false, false, 0},
    {"the depth before the order", {{640, 480, 75, 32}, {640, 480, 60, 16}}, 640, 480, false, false, 1},
    {"without the wait the rate nearest 60 before the depth", {{640, 480, 75, 16}, {640, 480, 60, 32}}, 640, 480, false, false, 1},
    {"the nearest to 60 below it", {{640, 480, 85, 32}, {640, 480, 56, 32}, {640, 480, 72, 32}}, 640, 480, true, false, 1},
    {"the desktop's size keeps the desktop's rate", {{640, 480, 85, 32}, {640, 480, 75, 32}, {640, 480, 60, 32}}, 640, 480, true, false, 1, {640, 480, 75, 32}},
    {"the desktop's rate only at its size", {{800, 600, 75, 32}, {800, 600, 60, 32}}, 800, 600, true, false, 1, {640, 480, 75, 32}},
    {"with the wait the desktop's size at 60", {{640, 480, 75, 32}, {640, 480, 60, 32}}, 640, 480, true, true, 1, {640, 480, 75, 32}},
    {"with the wait only 60 Hz", {{640, 480, 75, 16}, {640, 480, 60, 32}}, 640, 480, false, true, 1},
    {"59 Hz counts as 60", {{640, 480, 59, 16}}, 640, 480, false, true, 0},
    {"61 Hz counts as 60", {{640, 480, 61, 16}}, 640, 480, false, true, 0},
    {"62 Hz does not", {{640, 480, 62, 16}, {640, 480, 58, 16}}, 640, 480, false, true, std::nullopt},
};

DisplayRequest fullScreen(const Case& c) {
  DisplayRequest r;
  r.fullScreen = true;
  r.width = c.width;
  r.height = c.height;
  r.bit32 = c.bit32;
  r.vsyncWait = c.vsyncWait;
  return r;
}

// This is the only one of the three tests that compares the index itself, so it alone can tell the
// two identical modes of "the first of equals" apart.
TEST(DisplayModeRule, ChoosesAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const platform::ModeChoice choice = platform::chooseDisplayMode(c.modes, fullScreen(c), c.desktop);
    EXPECT_EQ(choice.mode, c.chosen);
    EXPECT_EQ(choice.sizeOffered, sizeOffered(c));
  }
}

TEST(HeadlessDisplay, SwitchesToTheModeTheRuleChooses) {
  platform::useHeadless();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    platform::HeadlessDisplay& d = platform::headlessDisplay();
    // A fresh display for each row, so that a mode switched to in the row before cannot pass for
    // this row's result, and a width of 0 in switchedTo means that no switch took place.
    d = platform::HeadlessDisplay{};
    d.modes = c.modes;
    d.desktop = c.desktop;
    std::unique_ptr<platform::Presenter> presenter;
    const int code = platform::openDisplay(fullScreen(c), presenter);
    if (c.chosen) {
      const DisplayMode& want = c.modes[*c.chosen];
      EXPECT_EQ(code, 0);
      EXPECT_EQ(d.switchedTo.width, want.width);
      EXPECT_EQ(d.switchedTo.height, want.height);
      EXPECT_EQ(d.switchedTo.refreshRate, want.refreshRate);
      EXPECT_EQ(d.switchedTo.bitsPerPixel, want.bitsPerPixel);
    } else {
      // No mode of the size: the device fails and the size is named; the
      // size without a 60 Hz mode: refused with the wait.
      EXPECT_EQ(code, sizeOffered(c) ? 4 : 2);
      // The 720x400 row gives code 2 and a reason text, the 62 Hz row code 4 and an empty one.
      EXPECT_EQ(platform::displayFailureReason().empty(), sizeOffered(c));
      EXPECT_EQ(d.switchedTo.width, 0);
    }
  }
}

Uint32 sdlFormat(int bits) {
  switch (bits) {
    case 16: return SDL_PIXELFORMAT_RGB565;
    // SDL counts only the colour bits of this format, 24, although a pixel takes four bytes; that
    // is what the 24-bit rows need.
    case 24: return SDL_PIXELFORMAT_RGB888;
    default: return SDL_PIXELFORMAT_ARGB8888;
  }
}

TEST(SdlDisplay, PicksTheModeTheRuleChoosesFromWhatSdlOffers) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<SDL_DisplayMode> offered;
    for (const DisplayMode& m : c.modes) {
      SDL_DisplayMode s{};
      s.format = sdlFormat(m.bitsPerPixel);
      // The depth reaches the display only through the format, so a format of another depth would
      // quietly turn the row into a different case.
      ASSERT_EQ(int(SDL_BITSPERPIXEL(s.format)), m.bitsPerPixel);
      s.w = m.width;
      s.h = m.height;
      s.refresh_rate = m.refreshRate;
      offered.push_back(s);
    }
    SDL_DisplayMode desktop{};
    desktop.format = sdlFormat(c.desktop.bitsPerPixel);
    desktop.w = c.desktop.width;
    desktop.h = c.desktop.height;
    desktop.refresh_rate = c.desktop.refreshRate;
    const std::optional<SDL_DisplayMode> picked = platform::pickDisplayMode(offered, fullScreen(c), desktop);
    // This has to stop the test on a mismatch: further down *c.chosen is read on the strength of
    // picked alone.
    ASSERT_EQ(picked.has_value(), c.chosen.has_value());
    if (!picked) continue;
    const SDL_DisplayMode& want = offered[*c.chosen];
    EXPECT_EQ(picked->w, want.w);
    EXPECT_EQ(picked->h, want.h);
    EXPECT_EQ(picked->refresh_rate, want.refresh_rate);
    EXPECT_EQ(picked->format, want.format);
  }
}

}  // namespace
