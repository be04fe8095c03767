#include "platform/window.h"

#include "platform/sdl/sdl_services.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

SDL_Window* gameWindow = nullptr;
bool aside = false, asideFullScreen = false;

class SdlWindow : public Window {
 public:
  bool create(const std::string& title, int width, int height, bool fullScreen) override {
    if (gameWindow) return true;
    if (!initSdlVideo()) return false;
    watchKeys();
    // SDL sizes are client sizes; full screen starts as a borderless window
    // of the configured size that the display device may switch later.
    Uint32 flags = SDL_WINDOW_SHOWN;
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    if (fullScreen) {
      flags |= SDL_WINDOW_BORDERLESS;
      x = y = 0;
    }
    gameWindow = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!gameWindow) {
      SDL_Log("no window: %s", SDL_GetError());
      return false;
    }
    active_ = true;
    return true;
  }

  WindowEvent poll() override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return WindowEvent::None;
    bringGameWindowBack();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return WindowEvent::Destroy;
      if (e.type != SDL_WINDOWEVENT) continue;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return WindowEvent::Destroy;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          active_ = true;
          return WindowEvent::Activate;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          active_ = false;
          return WindowEvent::Deactivate;
        default:
          break;
      }
    }
    return WindowEvent::None;
  }

  void showCursor(bool show) override {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }

  void stopTextInput() override {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  }

  void* handle() override { return gameWindow; }
  bool isActive() override { return active_; }

 private:
  bool active_ = true;
};

}  // namespace

SDL_Window* sdlWindow() { return gameWindow; }

void putGameWindowAside() {
  if (!gameWindow || aside) return;
  aside = true;
  asideFullScreen = (SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_FULLSCREEN) != 0;
  if (asideFullScreen) SDL_SetWindowFullscreen(gameWindow, 0);
  SDL_HideWindow(gameWindow);
  SDL_PumpEvents();
}

void bringGameWindowBack() {
  if (!gameWindow || !aside) return;
  aside = false;
  SDL_ShowWindow(gameWindow);
  if (asideFullScreen) SDL_SetWindowFullscreen(gameWindow, SDL_WINDOW_FULLSCREEN);
}

bool initSdlVideo() {
  static const bool started = [] {
    // The game keeps its window when it loses focus, as a desktop window would,
    // also after the display device has made it full screen.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    // The start-up box that follows cannot say why; the terminal can.
    SDL_Log("no video: %s", SDL_GetError());
    return false;
  }();
  return started;
}

Window& sdlGameWindow() {
  static SdlWindow instance;
  return instance;
}

}  // namespace platform
