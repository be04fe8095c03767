// Windows' display is part of the system and does not go away under a
// program: there is no connection to watch, and a quit is always a quit.
#include "platform/sdl/display_connection.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

bool connectDisplay() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  std::fprintf(stderr, "vx: the display could not be opened: %s\n", SDL_GetError());
  return false;
}

bool displayConnectionLost() { return false; }

void endForLostDisplay() {
  std::fputs("vx: the connection to the display was lost; the game ends\n", stderr);
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace platform
