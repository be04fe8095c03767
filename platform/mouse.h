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

// Scripted mouse: read() takes the front of the queue; with nothing queued
// it reads acquired and still.
class HeadlessMouse : public Mouse {
 public:
  struct Step {
    int32_t dx = 0, dy = 0;
    uint8_t buttons = 0;
    bool focused = true;
    int32_t wheel = 0;
  };
  bool init(void* window) override;
  MouseReading read() override;
  void acquire() override;
  void release() override;
  void push(int32_t dx, int32_t dy, uint8_t buttons = 0, bool focused = true);
  std::deque<Step> steps;
  bool initFails = false;
  int initCalls = 0, reads = 0, acquires = 0, releases = 0;
};

Mouse& mouse();
HeadlessMouse& headlessMouse();

}  // namespace platform
