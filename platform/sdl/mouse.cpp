#include "platform/mouse.h"

#include "platform/sdl/sdl_services.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

// One notch of the wheel in the device units the game expects.
constexpr int32_t kWheelNotch = 120;

class SdlMouse : public Mouse {
 public:
  bool init(void*) override {
    // Set once: SDL gives the grab up and takes it back with the focus.
    if (!sdlWindow()) return false;
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
      // The start-up box that follows cannot say why; the terminal can.
      SDL_Log("no relative mouse on the %s video driver: %s", SDL_GetCurrentVideoDriver(),
              SDL_GetError());
      return false;
    }
    if (!watching_) {
      SDL_AddEventWatch(&SdlMouse::watchWheel, this);
      watching_ = true;
    }
    // Movement made before the game took the mouse is not the player's.
    SDL_GetRelativeMouseState(nullptr, nullptr);
    wheel_ = 0;
    pressed_ = 0;
    return true;
  }

  MouseReading read() override {
    SDL_PumpEvents();
    MouseReading r;
    int dx = 0, dy = 0;
    // Always taken, so what piles up while away is thrown out with it.
    SDL_GetRelativeMouseState(&dx, &dy);
    int32_t wheel = wheel_;
    wheel_ = 0;
    const uint8_t tapped = pressed_;
    pressed_ = 0;
    SDL_Window* window = sdlWindow();
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) {
      away_ = true;
      return r;
    }
    if (away_) {
      // The first reading back holds the jump from the grab being taken again.
      away_ = false;
      return r;
    }
    uint32_t held = SDL_GetMouseState(nullptr, nullptr);
    r.acquired = true;
    r.dx = dx;
    r.dy = dy;
    r.wheel = wheel;
    if (held & SDL_BUTTON_LMASK) r.buttons |= MouseLeft;
    if (held & SDL_BUTTON_RMASK) r.buttons |= MouseRight;
    if (held & SDL_BUTTON_MMASK) r.buttons |= MouseMiddle;
    // A press released again before this reading still counts, once.
    r.buttons |= tapped;
    return r;
  }

  // SDL takes the grab back itself when focus returns.
  void acquire() override {}

  void release() override {
    if (watching_) {
      SDL_DelEventWatch(&SdlMouse::watchWheel, this);
      watching_ = false;
    }
    SDL_SetRelativeMouseMode(SDL_FALSE);
  }

 private:
  // The wheel has no state to poll: its events are summed as they arrive.
  // Presses are marked too, so a tap that is over before the next reading
  // (a light touch on a touchpad) is not lost.
  static int SDLCALL watchWheel(void* self, SDL_Event* e) {
    SdlMouse* mouse = static_cast<SdlMouse*>(self);
    if (e->type == SDL_MOUSEWHEEL && e->wheel.which != SDL_TOUCH_MOUSEID) {
      int32_t notches = e->wheel.y;
      if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      mouse->wheel_ += notches * kWheelNotch;
    } else if (e->type == SDL_MOUSEBUTTONDOWN && e->button.which != SDL_TOUCH_MOUSEID) {
      switch (e->button.button) {
        case SDL_BUTTON_LEFT: mouse->pressed_ |= MouseLeft; break;
        case SDL_BUTTON_RIGHT: mouse->pressed_ |= MouseRight; break;
        case SDL_BUTTON_MIDDLE: mouse->pressed_ |= MouseMiddle; break;
        default: break;
      }
    }
    return 1;
  }

  bool watching_ = false;
  bool away_ = false;
  int32_t wheel_ = 0;
  uint8_t pressed_ = 0;  // MouseButton bits pressed since the last reading
};

}  // namespace

Mouse& sdlMouse() {
  static SdlMouse instance;
  return instance;
}

}  // namespace platform
