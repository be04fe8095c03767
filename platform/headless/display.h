// The headless display: offers modes, records what was asked of it, and
// its opening for the headless service table.
#pragma once
#include <memory>
#include <vector>

#include "platform/render_device.h"

namespace platform {

struct HeadlessDisplay {
  // Modes the display offers for full screen.
  std::vector<DisplayMode> modes = {{640, 480, 60, 32}, {640, 480, 60, 16},
                                    {800, 600, 60, 32}, {800, 600, 60, 16},
                                    {1024, 768, 60, 32}, {1024, 768, 60, 16}};
  // The desktop's own mode, before any switch.
  DisplayMode desktop{1280, 1024, 60, 32};
  // Rate the display really runs at after a switch; 0 means the one switched to
  // (set otherwise to stand for a display where the switch does not take effect).
  int refreshAfterSwitch = 0;
  bool rendererAvailable = true;
  // What happened.
  bool opened = false;
  DisplayMode switchedTo{0, 0, 0, 0};
  int renderer = -1;
  bool vsync = false;
  std::vector<PixelRect> sources, destinations;  // one per successful present
  int failNextPresents = 0;                      // presents still to refuse
  int refusedPresents = 0, resets = 0;
};
HeadlessDisplay& headlessDisplay();

// The codes of openDisplay, against headlessDisplay().
int openHeadlessDisplay(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter);

}  // namespace platform
