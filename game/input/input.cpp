/*
 * Holds one mouse reading and answers queries from it by code. update replaces the whole reading,
 * so query gives the same answers until the next update. When init is told not to use the mouse,
 * update does nothing.
 */
#include "game/input/input.h"


#include "platform/mouse.h"

namespace {
constexpr uint8_t kHeld = 0x80;
}

Input::Input() {}

Input::~Input() {
  // mouseTaken is set only after a successful platform init, so a failed or skipped one releases
  // nothing.
  if (mouseTaken) platform::mouse().release();
}

int Input::init(void* window, void*, int use) {
  useMouse = static_cast<uint8_t>(use);
  if (useMouse == 0) return 0;
  if (!platform::mouse().init(window)) return 1;
  mouseTaken = 1;
  platform::mouse().acquire();
  return 0;
}

void Input::update() {
  if (useMouse == 0) return;
  platform::MouseReading r = platform::mouse().read();
  if (!r.acquired) {
    // Away from the game window: still and released until it is back.
    mouseState = MouseState{};
    platform::mouse().acquire();
    return;
  }
  mouseState = MouseState{};
  mouseState.lX = r.dx;
  mouseState.lY = r.dy;
  mouseState.lZ = r.wheel;
  mouseState.rgbButtons[0] = (r.buttons & platform::MouseLeft) ? kHeld : 0;
  mouseState.rgbButtons[1] = (r.buttons & platform::MouseRight) ? kHeld : 0;
  mouseState.rgbButtons[2] = (r.buttons & platform::MouseMiddle) ? kHeld : 0;
}

// Movement of 70000 comes back as 4464. A held button gives 128, not 1, and unknown codes give 0.
int16_t Input::query(int code) const {
  // Movement is cut to its low 16 bits, as callers expect a 16-bit value.
  auto low16 = [](int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); };
  switch (code) {
    case MOUSE_DX: return low16(mouseState.lX);
    case MOUSE_DY: return low16(mouseState.lY);
    case MOUSE_WHEEL: return low16(mouseState.lZ);
    case MOUSE_LEFT: return mouseState.rgbButtons[0];
    case MOUSE_RIGHT: return mouseState.rgbButtons[1];
    case MOUSE_MIDDLE: return mouseState.rgbButtons[2];
    default: return 0;
  }
}
