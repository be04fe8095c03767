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

Keyboard& keyboard();

}  // namespace platform
