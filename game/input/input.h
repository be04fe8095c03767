// The mouse, read once per frame and queried by code.
#pragma once
#include <cstdint>

enum InputCode {
  MOUSE_DX = 100,
  MOUSE_DY = 101,
  MOUSE_WHEEL = 102,
  MOUSE_LEFT = 105,
  MOUSE_RIGHT = 106,
  MOUSE_MIDDLE = 107,
};

struct MouseState {
  int32_t lX = 0, lY = 0, lZ = 0;
  uint8_t rgbButtons[8] = {};
};

class Input {
 public:
  Input();
  virtual ~Input();
  // 0 on success, 1 when the mouse cannot be set up.
  int init(void* window, void* instance, int useMouse);
  void update();
  int16_t query(int code) const;

  uint8_t useMouse = 0;
  uint8_t windowActive = 1;
  MouseState mouseState;
  // The mouse was taken by init and is given back by the destructor.
  uint8_t mouseTaken = 0;
};

extern Input* input;
