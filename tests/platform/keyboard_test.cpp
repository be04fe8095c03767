/*
 * Exercises the scripted keyboard, first on objects of its own and then as the installed service
 * reached through platform::keyboard(). The cases separate two states of a key: held, which
 * answers each query until release, and pressed since the last query, which is reported once and
 * then forgotten.
 */
#include "platform/headless/backend.h"
#include "platform/headless/keyboard.h"

#include <gtest/gtest.h>


namespace {

using platform::Key;

TEST(HeadlessKeyboard, DownKeyAnswersEveryQueryUntilReleased) {
  platform::HeadlessKeyboard k;
  k.press(Key::F9);
  EXPECT_NE(k.query(Key::F9), 0);
  EXPECT_NE(k.query(Key::F9), 0);
  k.release(Key::F9);
  EXPECT_EQ(k.query(Key::F9), 0);
  EXPECT_EQ(k.query(Key::Escape), 0);
}

TEST(HeadlessKeyboard, PressSinceLastQueryIsSeenOnceAndPerKey) {
  platform::HeadlessKeyboard k;
  k.tap(Key::F1);
  EXPECT_EQ(k.query(Key::F2), 0);
  EXPECT_NE(k.query(Key::F1), 0);
  EXPECT_EQ(k.query(Key::F1), 0);
  k.press(Key::Escape);
  k.release(Key::Escape);
  EXPECT_NE(k.query(Key::Escape), 0);  // released before the query, still seen
  EXPECT_EQ(k.query(Key::Escape), 0);
}

TEST(HeadlessKeyboard, QueryHookCanReleaseAKeyAfterSomeQueries) {
  platform::useHeadless();
  platform::HeadlessKeyboard& k = platform::headlessKeyboard();
  k.press(Key::F1);
  // The hook runs before the answer is worked out and receives the running query count. On query 3
  // it releases the key, so that query already returns 0: the loop counts 2 answers while queries
  // records 3.
  k.onQuery = [](Key key, int count) {
    if (count == 3) platform::headlessKeyboard().release(key);
  };
  int seen = 0;
  while (platform::keyboard().query(Key::F1) != 0) ++seen;
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(k.queries[static_cast<int>(Key::F1)], 3);
}

TEST(SdlKeyboard, NothingIsDownWithoutAWindow) {
  EXPECT_EQ(platform::keyboard().query(Key::Escape), 0);
}

}  // namespace
