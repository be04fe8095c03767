// The one rule for choosing a full-screen mode, called by every display
// backend with the modes its display offers.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/render_device.h"

namespace platform {

// True for a refresh rate the game counts as 60 Hz.
bool isSixtyHz(int rate);

struct ModeChoice {
  std::optional<size_t> mode;  // index of the mode to switch to
  bool sizeOffered = false;    // the display has a mode of the requested size
};

// The mode to switch to, among those of the requested size. With vsyncWait
// only a 60 Hz one. The rate: the desktop's own when the desktop already has
// that size (so nothing changes on screen), else the one nearest 60 Hz. Then
// the requested depth (16 or 32 bits) preferred, another taken when only that
// is offered; the first of equals.
ModeChoice chooseDisplayMode(const std::vector<DisplayMode>& modes, const DisplayRequest& request,
                             const DisplayMode& desktop);

// For the backends: what openDisplay tells beyond its code (see
// displayFailureReason); cleared at every openDisplay.
void setDisplayFailureReason(std::string reason);
// The words for a full-screen size the display has no mode of.
std::string missingSizeReason(int width, int height);

}  // namespace platform
