/*
 * Plays back a queue of scripted mouse steps, one per read, and counts the calls made on the
 * mouse.
 */
#include "platform/headless/mouse.h"

namespace platform {

bool HeadlessMouse::init(void*) {
  ++initCalls;
  return !initFails;
}

MouseReading HeadlessMouse::read() {
  ++reads;
  MouseReading r;
  if (steps.empty()) {
    r.acquired = true;
    return r;
  }
  Step s = steps.front();
  steps.pop_front();
  // An unfocused step is used up as well, but its movement, wheel and buttons are dropped and the
  // reading stays unacquired.
  if (!s.focused) return r;
  r.acquired = true;
  r.dx = s.dx;
  r.dy = s.dy;
  r.wheel = s.wheel;
  r.buttons = s.buttons;
  return r;
}

void HeadlessMouse::acquire() { ++acquires; }
void HeadlessMouse::release() { ++releases; }

// The wheel stays 0 here; a step that turns it has to be put into steps directly.
void HeadlessMouse::push(int32_t dx, int32_t dy, uint8_t buttons, bool focused) {
  Step s;
  s.dx = dx;
  s.dy = dy;
  s.buttons = buttons;
  s.focused = focused;
  steps.push_back(s);
}

HeadlessMouse& headlessMouse() {
  static HeadlessMouse m;
  return m;
}

}  // namespace platform
