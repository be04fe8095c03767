// Asynchronous key state for the few keys the game reads.
#pragma once

namespace platform {

enum class Key { Escape, F1, F2, F9 };

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Non-zero when the key is down now or was pressed since the last query of
  // that key. Pumps pending events first, so a wait loop sees the release.
  virtual int query(Key key) = 0;
};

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

Keyboard& keyboard();
HeadlessKeyboard& headlessKeyboard();

}  // namespace platform
