// The system mouse as relative movement plus buttons, read once per frame.
#pragma once
#include <cstdint>
#include <deque>

namespace platform {

enum MouseButton : uint8_t { MouseLeft = 1, MouseRight = 2, MouseMiddle = 4 };

struct MouseReading {
  // False while the game window has no input focus: nothing else is valid.
  bool acquired = false;
  int32_t dx = 0, dy = 0;  // device counts since the previous reading
  int32_t wheel = 0;       // 120 per notch, positive away from the user
  uint8_t buttons = 0;     // MouseButton bits held now or pressed since the previous reading
};

class Mouse {
 public:
  virtual ~Mouse() = default;
  // Takes the mouse for the game window (hidden, confined, relative).
  // False when that cannot be done.
  virtual bool init(void* window) = 0;
  // Movement since the previous reading and the buttons as they are now; a
  // button pressed and released since then reads as pressed this once.
  virtual MouseReading read() = 0;
  // Asks for the mouse again after focus was lost; no result.
  virtual void acquire() = 0;
  // Gives the mouse back to the system.
  virtual void release() = 0;
};

Mouse& mouse();

}  // namespace platform
