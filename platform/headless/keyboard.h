// The scripted keyboard of the tests: keys pressed and released by the test.
#pragma once

#include "platform/keyboard.h"

namespace platform {

class HeadlessKeyboard : public Keyboard {
 public:
  int query(Key key) override;
  void press(Key key);    // down now (and pressed)
  void release(Key key);  // up; the pressed mark stays until queried
  void tap(Key key);      // pressed and released before the next query
  bool down[4] = {};
  bool pressed[4] = {};
  int queries[4] = {};
  // Called by every query (a test can release a key after n queries).
  void (*onQuery)(Key key, int count) = nullptr;
};

HeadlessKeyboard& headlessKeyboard();

}  // namespace platform
