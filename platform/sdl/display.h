// The real display: an SDL renderer and streaming texture on the game window.
#pragma once
#include <memory>

#include "platform/render_device.h"

namespace platform {

// The codes of openDisplay.
int openSdlDisplay(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter);

}  // namespace platform
