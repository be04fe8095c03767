// On X11, Xlib reports a broken connection to its fatal I/O error handler,
// whose default prints a line and calls exit(); the game's own handler ends
// the game instead, and a refused request no longer ends it at all. On
// Wayland, SDL turns a failed read of the connection into a quit; the
// connection's error state then tells a lost compositor from a window
// closed by the player.
#include "platform/sdl/display_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

bool driverIs(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, name) == 0;
}

// A function of a library SDL has already loaded (linked or opened at run
// time); nothing new is loaded.
void* loadedFunction(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return nullptr;
  void* function = dlsym(handle, name);
  dlclose(handle);  // only the count SDL's own opening holds remains
  return function;
}

int onXlibIoError(Display*) { endForLostDisplay(); }

// A request about a window that is already gone (the window manager takes a
// frame away while the game steps aside for a box) is answered with an error
// that Xlib's default handler turns into exit(). Such an error only means the
// request did nothing: it is noted and the game goes on.
int onXlibProtocolError(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "vx: the display refused a request (error %d, request %d.%d); going on\n",
               int(error->error_code), int(error->request_code), int(error->minor_code));
  return 0;
}

// The game takes no typed text (it stops text input at once), yet on X11
// SDL opens an input method whose compose table Xlib reads and parses in
// full at start-up: some thousands of lines, over 10 ms of the start. The
// X11 video starts with an empty table instead; the variable is put back at
// once, so the programs the game starts later see the user's own. Only X11
// gets the empty table: on Wayland the same variable names the keyboard
// library's compose file, which would then complain that it has none.
bool startX11WithoutComposeTable() {
  const char* own = SDL_getenv("XCOMPOSEFILE");
  const std::string previous = own ? own : "";
  SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (own) {
    SDL_setenv("XCOMPOSEFILE", previous.c_str(), 1);
  } else {
    unsetenv("XCOMPOSEFILE");
  }
  return started;
}

// The value of an environment variable for a message: quoted, or "unset".
std::string described(const char* name) {
  const char* value = SDL_getenv(name);
  if (!value) return std::string(name) + " unset";
  return std::string(name) + "=\"" + value + "\"";
}

// One try at SDL's video: the driver the user names in SDL_VIDEODRIVER, else
// X11 where DISPLAY is set, else Wayland where WAYLAND_DISPLAY is. SDL by
// itself falls back to its offscreen driver when no desktop display takes the
// connection: the game would then run in a window nobody sees, and stop at
// the mouse, which that driver cannot take ("入力関連の不明なエラー"); so only
// the desktop drivers are tried unless the user names another.
bool startVideo() {
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  if (named && *named) {
    if (SDL_strncmp(named, "x11", 3) == 0) return startX11WithoutComposeTable();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  const char* display = SDL_getenv("DISPLAY");
  if (display && *display) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const bool started = startX11WithoutComposeTable();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started) return true;
  }
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started) return true;
  }
  if (!(display && *display) && !(wayland && *wayland)) SDL_SetError("no display is named");
  return false;
}

// A busy X server now and then refuses a new connection (seen under Xvfb,
// about one start in a hundred, while many short-lived clients come and go),
// and a display may come up a moment after the game: when a display is
// named, it is tried for about a second.
bool startDesktopVideo() {
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  const bool displayNamed = (named && *named) || SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
  constexpr int kTries = 10;
  for (int attempt = 1;; ++attempt) {
    if (startVideo()) return true;
    if (!displayNamed || attempt == kTries) return false;
    if (attempt == 1) SDL_Log("no display yet (%s); trying again for a second", SDL_GetError());
    SDL_Delay(100);
  }
}

}  // namespace

bool connectDisplay() {
  if (!startDesktopVideo()) {
    const std::string why = SDL_GetError();
    std::fprintf(stderr, "vx: no display reachable (%s, %s): %s\n", described("DISPLAY").c_str(),
                 described("WAYLAND_DISPLAY").c_str(), why.empty() ? "SDL gave no reason" : why.c_str());
    return false;
  }
  if (!driverIs("x11")) return true;
  using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(
          loadedFunction("libX11.so.6", "XSetIOErrorHandler")))
    set(onXlibIoError);
  // SDL sets handlers of its own around a few calls and puts this one back.
  if (auto set = reinterpret_cast<SetErrorHandler>(
          loadedFunction("libX11.so.6", "XSetErrorHandler")))
    set(onXlibProtocolError);
  return true;
}

bool displayConnectionLost() {
  SDL_Window* window = sdlWindow();
  if (!window || !driverIs("wayland")) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  using GetError = int (*)(void*);
  auto getError =
      reinterpret_cast<GetError>(loadedFunction("libwayland-client.so.0", "wl_display_get_error"));
  return getError && info.info.wl.display && getError(info.info.wl.display) != 0;
}

void endForLostDisplay() {
  static const char message[] = "vx: the connection to the display was lost; the game ends\n";
  std::fflush(nullptr);
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

}  // namespace platform
