/*
 * Answers key queries from per-key flags that a test sets beforehand or from a hook.
 */
#include "platform/headless/keyboard.h"

namespace platform {

int HeadlessKeyboard::query(Key k) {
  int i = static_cast<int>(k);
  ++queries[i];
  // Called before the flags are read, so its changes show in this answer.
  if (onQuery) onQuery(k, queries[i]);
  int r = (down[i] || pressed[i]) ? 1 : 0;
  // A tap thus answers 1 once, then 0.
  pressed[i] = false;
  return r;
}
void HeadlessKeyboard::press(Key k) {
  down[static_cast<int>(k)] = true;
  pressed[static_cast<int>(k)] = true;
}
void HeadlessKeyboard::release(Key k) { down[static_cast<int>(k)] = false; }
void HeadlessKeyboard::tap(Key k) { pressed[static_cast<int>(k)] = true; }

HeadlessKeyboard& headlessKeyboard() {
  static HeadlessKeyboard k;
  return k;
}

}  // namespace platform
