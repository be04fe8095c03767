/*
 * Covers message boxes on both backends. With no display the real one writes its text to standard
 * error and returns a default answer; the headless one records what it was shown and takes its
 * answers from a script.
 */
#include "platform/headless/backend.h"
#include "platform/headless/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>


namespace {

using platform::BoxAnswer;
using platform::BoxButtons;

TEST(MessageBox, WithoutADisplayTheTextGoesToStandardErrorAndDefaultAnswers) {
  // Both variables go before the first show, so that neither X11 nor Wayland can be found through
  // them.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  BoxAnswer ok = platform::messageBox().show("二重起動無理", "Tomvela", BoxButtons::Ok, nullptr);
  BoxAnswer yes = platform::messageBox().show("送信しますか", "pelmora", BoxButtons::YesNo, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ok, BoxAnswer::Ok);
  EXPECT_EQ(yes, BoxAnswer::Yes);
  EXPECT_EQ(err, "Tomvela: 二重起動無理\npelmora: 送信しますか\n");
}

TEST(HeadlessMessageBox, RecordsEachBoxAndAnswersFromTheScript) {
  platform::useHeadless();
  platform::HeadlessMessageBox& m = platform::headlessMessageBox();
  // One scripted answer for three boxes: the first takes No, and once the script is used up the
  // button set decides, Yes for YesNo and Ok for Ok.
  m.answers = {BoxAnswer::No};
  int owner = 0;
  EXPECT_EQ(platform::messageBox().show("t1", "c1", BoxButtons::YesNo, &owner), BoxAnswer::No);
  EXPECT_EQ(platform::messageBox().show("t2", "c2", BoxButtons::YesNo, nullptr), BoxAnswer::Yes);
  EXPECT_EQ(platform::messageBox().show("t3", "c3", BoxButtons::Ok, nullptr), BoxAnswer::Ok);
  ASSERT_EQ(m.shown.size(), 3u);
  EXPECT_EQ(m.shown[0].text, "t1");
  EXPECT_TRUE(m.shown[0].hadOwner);
  EXPECT_FALSE(m.shown[1].hadOwner);
  EXPECT_EQ(m.shown[2].buttons, BoxButtons::Ok);
}

}  // namespace
