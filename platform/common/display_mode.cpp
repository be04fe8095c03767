#include "platform/common/display_mode.h"

namespace platform {

bool isSixtyHz(int rate) { return rate >= 59 && rate <= 61; }

std::optional<size_t> chooseDisplayMode(const std::vector<DisplayMode>& modes,
                                        const DisplayRequest& r) {
  std::optional<size_t> best;
  bool bestDepthFits = false;
  for (size_t i = 0; i < modes.size(); ++i) {
    const DisplayMode& m = modes[i];
    if (m.width != r.width || m.height != r.height) continue;
    if (r.vsyncWait && !isSixtyHz(m.refreshRate)) continue;
    const bool depthFits = (m.bitsPerPixel >= 24) == r.bit32;
    if (!best || (depthFits && !bestDepthFits)) {
      best = i;
      bestDepthFits = depthFits;
    }
  }
  return best;
}

}  // namespace platform
