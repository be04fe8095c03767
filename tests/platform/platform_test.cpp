#include "platform/platform.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace {

TEST(Platform, RealServicesUntilHeadlessIsChosen) {
  EXPECT_FALSE(platform::isHeadless());
  EXPECT_NE(&platform::clock(), &platform::headlessClock());
  EXPECT_NE(&platform::shell(), &platform::headlessShell());
  platform::useHeadless();
  EXPECT_TRUE(platform::isHeadless());
  EXPECT_EQ(&platform::clock(), &platform::headlessClock());
  EXPECT_EQ(&platform::window(), &platform::headlessWindow());
  EXPECT_EQ(&platform::keyboard(), &platform::headlessKeyboard());
  EXPECT_EQ(&platform::messageBox(), &platform::headlessMessageBox());
  EXPECT_EQ(&platform::shell(), &platform::headlessShell());
}

TEST(Platform, HeadlessExitThrowsTheCode) {
  platform::useHeadless();
  try {
    platform::exitProcess(-1);
    FAIL() << "exitProcess returned";
  } catch (const platform::ProcessExit& e) {
    EXPECT_EQ(e.code, -1);
  }
}

}  // namespace
