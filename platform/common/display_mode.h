// The one rule for choosing a full-screen mode, called by every display
// backend with the modes its display offers.
#pragma once
#include <optional>
#include <vector>

#include "platform/render_device.h"

namespace platform {

// True for a refresh rate the game counts as 60 Hz.
bool isSixtyHz(int rate);

// The index of the mode to switch to: one of the requested size, with
// vsyncWait only a 60 Hz one; the requested depth (16 or 32 bits) preferred,
// another taken when only that is offered; the first of equals. nullopt when
// no mode fits.
std::optional<size_t> chooseDisplayMode(const std::vector<DisplayMode>& modes,
                                        const DisplayRequest& request);

}  // namespace platform
