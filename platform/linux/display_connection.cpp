// On X11, Xlib reports a broken connection to its fatal I/O error handler,
// whose default prints a line and calls exit(); the game's own handler ends
// the game instead. On Wayland, SDL turns a failed read of the connection
// into a quit; the connection's error state then tells a lost compositor
// from a window closed by the player.
#include "platform/sdl/display_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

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

int onXlibIoError(void*) { endForLostDisplay(); }

}  // namespace

void watchDisplayConnection() {
  if (!driverIs("x11")) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(
          loadedFunction("libX11.so.6", "XSetIOErrorHandler")))
    set(onXlibIoError);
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
