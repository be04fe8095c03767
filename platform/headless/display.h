// The headless display's opening, for the headless service table.
#pragma once
#include <memory>

#include "platform/render_device.h"

namespace platform {

// The codes of openDisplay, against headlessDisplay().
int openHeadlessDisplay(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter);

}  // namespace platform
