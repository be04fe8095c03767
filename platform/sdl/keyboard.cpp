#include "platform/keyboard.h"

#include <atomic>

#include "platform/sdl/sdl_services.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

constexpr SDL_Scancode scancodes[4] = {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F1, SDL_SCANCODE_F2,
                                       SDL_SCANCODE_F9};

// "Pressed since the last query", set as key-down events enter SDL's queue,
// so a press is seen even when the event itself is consumed elsewhere.
std::atomic<bool> pressedMarks[4];

int recordKeyDown(void*, SDL_Event* e) {
  if (e->type != SDL_KEYDOWN) return 0;
  for (int i = 0; i < 4; ++i)
    if (e->key.keysym.scancode == scancodes[i]) pressedMarks[i] = true;
  return 0;
}

class SdlKeyboard : public Keyboard {
 public:
  int query(Key key) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    watchKeys();
    SDL_PumpEvents();
    int i = static_cast<int>(key);
    bool down = SDL_GetKeyboardState(nullptr)[scancodes[i]] != 0;
    bool pressed = pressedMarks[i].exchange(false);
    return (down || pressed) ? 1 : 0;
  }
};

}  // namespace

void watchKeys() {
  static bool watching = false;
  if (watching || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_AddEventWatch(recordKeyDown, nullptr);
  watching = true;
}

Keyboard& sdlKeyboard() {
  static SdlKeyboard instance;
  return instance;
}

}  // namespace platform
