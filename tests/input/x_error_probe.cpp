// Opens the game's real window on X11, then asks the display about a window
// that does not exist, as SDL does when a window manager has just taken a
// frame away. Prints "went on" when the refused request did not end the
// program (the display error handler of the SDL backend).
#include <dlfcn.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/window.h"
// After the game's headers: Xlib's macros (None among them) would clash.
#include <SDL.h>
#include <SDL_syswm.h>

int main() {
  platform::install(platform::realBackend());
  platform::Window& window = platform::window();
  if (!window.create("x error probe", 64, 64, false)) {
    std::fprintf(stderr, "x_error_probe: no window\n");
    return 1;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window.handle()), &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "x_error_probe: not an X11 window\n");
    return 1;
  }
  using GetAttributes = int (*)(Display*, ::Window, XWindowAttributes*);
  using Sync = int (*)(Display*, int);
  auto getAttributes = reinterpret_cast<GetAttributes>(dlsym(RTLD_DEFAULT, "XGetWindowAttributes"));
  auto sync = reinterpret_cast<Sync>(dlsym(RTLD_DEFAULT, "XSync"));
  if (!getAttributes || !sync) {
    std::fprintf(stderr, "x_error_probe: no Xlib\n");
    return 1;
  }
  XWindowAttributes attributes;
  // An id of this client's own range that it never made: BadWindow.
  getAttributes(info.info.x11.display, info.info.x11.window + 0x7fff, &attributes);
  sync(info.info.x11.display, 0);
  std::printf("went on\n");
  std::fflush(stdout);
  return 0;
}
