#include "platform/window.h"

#include <csignal>
#include <cstdlib>

#include "platform/image_file.h"
#include "platform/sdl/sdl_services.h"
#include "platform/sdl/display_connection.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

SDL_Window* gameWindow = nullptr;
bool aside = false, asideFullScreen = false;
// Set from a signal handler: the game is asked to end as by the close button.
volatile std::sig_atomic_t endAskedBySignal = 0;
ModeWatch modeWatch;

// The desktop entry (StartupWMClass) and the window are matched by this name.
constexpr const char* kWindowClass = "tomvela";
// The game's own icon, written by the data generator.
constexpr const char* kIconFile = "data/tomvela-128.png";

// Read and decoded as every other picture, so a folder, FIFO or device in
// its place is refused unread and a damaged one leaves the window without an
// icon; the start goes on either way.
void setWindowIcon(SDL_Window* window) {
  const LoadedImage image = loadImageFile(kIconFile);
  if (!image) {
    SDL_Log("no window icon: %s", image.error.c_str());
    return;
  }
  DeviceTexture& texels = *image.texture;
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
          texels.texels(), image.pictureWidth, image.pictureHeight, 32, texels.width() * 4,
          SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

// At exit, however the program ends through exit(): the window leaves full
// screen, which gives the desktop its own mode back, and is destroyed. (SDL's
// video stays up: shutting it down unloads the X libraries before the leak
// check at exit can tell their own allocations apart.)
void closeWindow() {
  if (!gameWindow) return;
  if (SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(gameWindow, 0);
  SDL_DestroyWindow(gameWindow);
  gameWindow = nullptr;
  if (modeWatch.restored) modeWatch.restored();
}

class SdlWindow : public Window {
 public:
  bool create(const std::string& title, int width, int height, bool fullScreen) override {
    if (gameWindow) return true;
    if (!initSdlVideo()) return false;
    watchKeys();
    // Files dropped on the window are replays to watch: asked for here
    // rather than left to SDL's default.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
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
    setWindowIcon(gameWindow);
    active_ = true;
    return true;
  }

  WindowEvent poll() override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return WindowEvent::None;
    if (endAskedBySignal) return WindowEvent::Destroy;
    bringGameWindowBack();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        if (displayConnectionLost()) endForLostDisplay();
        return WindowEvent::Destroy;
      }
      if (e.type == SDL_DROPFILE) {
        // SDL hands the path over as its own allocation.
        dropped_ = e.drop.file ? e.drop.file : "";
        SDL_free(e.drop.file);
        return WindowEvent::FileDropped;
      }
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
  std::string droppedFile() override { return dropped_; }
  bool endAsked() override { return endAskedBySignal != 0; }

 private:
  bool active_ = true;
  std::string dropped_;
};

}  // namespace

SDL_Window* sdlWindow() { return gameWindow; }

void putGameWindowAside() {
  if (!gameWindow || aside) return;
  aside = true;
  asideFullScreen = (SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_FULLSCREEN) != 0;
  // Out of full screen the window keeps its size at the corner of the
  // desktop, which leaves the box in sight. (Hiding it at the same time races
  // with the window manager taking the frame away: SDL then asks after a
  // window that is gone, and Xlib ends the program.)
  if (asideFullScreen) {
    SDL_SetWindowFullscreen(gameWindow, 0);
  } else {
    SDL_HideWindow(gameWindow);
  }
  SDL_PumpEvents();
}

void bringGameWindowBack() {
  if (!gameWindow || !aside) return;
  aside = false;
  if (asideFullScreen) {
    SDL_SetWindowFullscreen(gameWindow, SDL_WINDOW_FULLSCREEN);
  } else {
    SDL_ShowWindow(gameWindow);
  }
}

void askGameToEnd() { endAskedBySignal = 1; }

void watchModeSwitches(ModeWatch watch) { modeWatch = watch; }

void noteModeSwitch(const SDL_DisplayMode& desktop, const SDL_DisplayMode& chosen) {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Wayland leaves the desktop's mode alone: SDL scales the window instead.
  if (!driver || SDL_strcmp(driver, "x11") != 0) return;
  if (desktop.w == chosen.w && desktop.h == chosen.h && desktop.refresh_rate == chosen.refresh_rate) return;
  if (modeWatch.switched) modeWatch.switched(desktop.w, desktop.h, desktop.refresh_rate);
}

bool initSdlVideo() {
  static const bool started = [] {
    // Read when the window is made: its class on X11, its app_id on Wayland.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    // The game keeps its window when it loses focus, as a desktop window would,
    // also after the display device has made it full screen.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (connectDisplay()) {
      std::atexit(closeWindow);
      return true;
    }
    // The display connection has said why on stderr; the start-up box follows.
    return false;
  }();
  return started;
}

Window& sdlGameWindow() {
  static SdlWindow instance;
  return instance;
}

}  // namespace platform
