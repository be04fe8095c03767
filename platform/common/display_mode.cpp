/*
 * Picks a full-screen mode by keeping the lowest rank among the usable ones, and holds one shared
 * text on why a display failed to open. A new opening clears that text.
 */
#include "platform/common/display_mode.h"

#include <cstdlib>

namespace platform {
namespace {
std::string failureReason;
}

bool isSixtyHz(int rate) { return rate >= 59 && rate <= 61; }

ModeChoice chooseDisplayMode(const std::vector<DisplayMode>& modes, const DisplayRequest& r,
                             const DisplayMode& desktop) {
  ModeChoice choice;
  const bool desktopHasSize = desktop.width == r.width && desktop.height == r.height;
  // Smaller is better: the rate first, then the depth.
  auto rank = [&](const DisplayMode& m) {
    const int rate = desktopHasSize && m.refreshRate == desktop.refreshRate
                         ? 0
                         : 1 + std::abs(m.refreshRate - 60);
    const int depth = (m.bitsPerPixel >= 24) == r.bit32 ? 0 : 1;
    // Doubling the rate lets depth settle only ties: without a desktop match, 60 Hz at the wrong
    // depth ranks 3, ahead of 59 Hz at the right depth with 4.
    return rate * 2 + depth;
  };
  for (size_t i = 0; i < modes.size(); ++i) {
    const DisplayMode& m = modes[i];
    if (m.width != r.width || m.height != r.height) continue;
    // Set before the rate test, so a size offered only at unsuitable rates differs from a missing
    // size.
    choice.sizeOffered = true;
    if (r.vsyncWait && !isSixtyHz(m.refreshRate)) continue;
    if (!choice.mode || rank(m) < rank(modes[*choice.mode])) choice.mode = i;
  }
  return choice;
}

void setDisplayFailureReason(std::string reason) { failureReason = std::move(reason); }

const std::string& displayFailureReason() { return failureReason; }

std::string missingSizeReason(int width, int height) {
  return "この画面には " + std::to_string(width) + "×" + std::to_string(height) +
         " の画面モードがありません";
}

}  // namespace platform
