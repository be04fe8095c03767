// Mouse queries per frame, over the scripted mouse.
#include <gtest/gtest.h>

#include "game/input/input.h"
#include "platform/headless/backend.h"
#include "platform/headless/mouse.h"

namespace {

using platform::MouseLeft;
using platform::MouseMiddle;
using platform::MouseRight;

struct Frame {
  int32_t dx, dy;
  uint8_t buttons;
  bool focused;
  // Expected: MOUSE_DX, MOUSE_DY, MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE.
  int16_t qdx, qdy, left, right, middle;
};

TEST(Input, QueriesFrameByFrame) {
  platform::useHeadless();
  platform::HeadlessMouse& mouse = platform::headlessMouse();
  std::vector<Frame> frames = {
      {5, -3, 0, true, 5, -3, 0, 0, 0},
      {70000, -70000, MouseLeft, true, 4464, -4464, 0x80, 0, 0},  // low 16 bits
      {0, 0, MouseLeft, true, 0, 0, 0x80, 0, 0},                  // held: 0x80 again
      {1, 1, MouseRight | MouseMiddle, true, 1, 1, 0, 0x80, 0x80},
      {32768, 65535, 0, true, -32768, -1, 0, 0, 0},
      {9, 9, MouseLeft | MouseRight, false, 0, 0, 0, 0, 0},  // away: still and released
      {9, 9, MouseLeft, false, 0, 0, 0, 0, 0},
      {2, 0, MouseLeft, true, 2, 0, 0x80, 0, 0},  // back
  };
  for (const Frame& f : frames) mouse.push(f.dx, f.dy, f.buttons, f.focused);
  mouse.steps.push_back({0, 0, 0, true, -240});  // two wheel notches towards the user

  Input in;
  ASSERT_EQ(in.init(nullptr, nullptr, 1), 0);
  int acquiresAfterInit = mouse.acquires;
  int frameNo = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(frameNo++);
    int before = mouse.acquires;
    in.update();
    EXPECT_EQ(in.query(MOUSE_DX), f.qdx);
    EXPECT_EQ(in.query(MOUSE_DY), f.qdy);
    EXPECT_EQ(in.query(MOUSE_LEFT), f.left);
    EXPECT_EQ(in.query(MOUSE_RIGHT), f.right);
    EXPECT_EQ(in.query(MOUSE_MIDDLE), f.middle);
    // The same values for every caller within the frame.
    EXPECT_EQ(in.query(MOUSE_DX), f.qdx);
    // Acquiring again on every frame away from the window.
    EXPECT_EQ(mouse.acquires - before, f.focused ? 0 : 1);
  }
  EXPECT_EQ(mouse.acquires - acquiresAfterInit, 2);
  in.update();
  EXPECT_EQ(in.query(MOUSE_WHEEL), -240);
  for (int code : {0, 99, 103, 104, 108, -1, 1000}) EXPECT_EQ(in.query(code), 0) << code;
}

TEST(Input, NothingQueuedReadsStill) {
  platform::useHeadless();
  Input in;
  ASSERT_EQ(in.init(nullptr, nullptr, 1), 0);
  platform::headlessMouse().push(4, 4, MouseLeft);
  in.update();
  in.update();
  EXPECT_EQ(in.query(MOUSE_DX), 0);
  EXPECT_EQ(in.query(MOUSE_LEFT), 0);
}

TEST(Input, SetUpFailureAndMouseOff) {
  platform::useHeadless();
  platform::HeadlessMouse& mouse = platform::headlessMouse();
  mouse.initFails = true;
  Input failing;
  EXPECT_EQ(failing.init(nullptr, nullptr, 1), 1);

  // With the mouse off set-up cannot fail and nothing is read.
  Input off;
  EXPECT_EQ(off.init(nullptr, nullptr, 0), 0);
  mouse.push(7, 7, MouseLeft);
  off.update();
  EXPECT_EQ(off.query(MOUSE_DX), 0);
  EXPECT_EQ(mouse.reads, 0);
  EXPECT_EQ(mouse.steps.size(), 1u);
}

TEST(Input, DestructorGivesTheMouseBack) {
  platform::useHeadless();
  platform::HeadlessMouse& mouse = platform::headlessMouse();
  { Input in; ASSERT_EQ(in.init(nullptr, nullptr, 1), 0); }
  EXPECT_EQ(mouse.releases, 1);
  { Input off; off.init(nullptr, nullptr, 0); }
  EXPECT_EQ(mouse.releases, 1);
}

}  // namespace
