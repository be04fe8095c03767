// The web backend's services, for its service table.
#pragma once
#include <memory>

#include "platform/render_device.h"
#include "platform/sound_device.h"

namespace platform {

// The codes of openDisplay: always 0, a presenter that keeps each presented
// picture as RGBA bytes for the page's canvas.
int openCanvasDisplay(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter);

// Sound buffers whose samples the page plays through WebAudio.
SoundDevice& webSoundDevice();

}  // namespace platform
