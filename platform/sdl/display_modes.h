// The SDL display's choice among the modes SDL offers: the common rule over
// their sizes, rates and depths. Inside platform/sdl/ and its tests only.
#pragma once
#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/render_device.h"

namespace platform {

// The mode to switch to, given the desktop's own; none when no mode fits.
std::optional<SDL_DisplayMode> pickDisplayMode(const std::vector<SDL_DisplayMode>& offered,
                                               const DisplayRequest& request,
                                               const SDL_DisplayMode& desktop);
// True when some offered mode has the requested size.
bool offersSize(const std::vector<SDL_DisplayMode>& offered, const DisplayRequest& request);

}  // namespace platform
