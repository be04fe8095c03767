// The game's services for a benchmark program, on the real platform (window,
// display, sound) as start-up makes them, and their shutdown.
#pragma once
#include <cstdio>

#include "game/audio/sound_system.h"
#include "game/graphics/display_settings.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "game/shell/startup.h"
#include "platform/window.h"
#if __has_include("platform/backend.h")
#include "platform/backend.h"
#define VX_BENCH_BACKEND_TABLE 1
#endif

namespace bench {

// The real service table, where the tree has one (older trees chose at
// every call).
inline void installRealPlatform() {
#ifdef VX_BENCH_BACKEND_TABLE
  platform::install(platform::realBackend());
#endif
}

inline bool startRealServices(const DisplaySettings& settings) {
  installRealPlatform();
  platform::Window& window = platform::window();
  if (!window.create("Tomvela", settings.width, settings.height, settings.fullScreen != 0)) {
    std::fprintf(stderr, "no display\n");
    return false;
  }
  frameTimer = new FrameTimer(window.handle());
  graphics = new Graphics;
  if (graphics->init(window.handle(), settings) != 0) {
    std::fprintf(stderr, "no display device\n");
    return false;
  }
  input = new Input;
  input->init(window.handle(), nullptr, 1);
  soundSystem = new SoundSystem;
  if (soundSystem->init(window.handle()) != 0) {
    std::fprintf(stderr, "no sound device (try SDL_AUDIODRIVER=dummy)\n");
    return false;
  }
  return true;
}

inline void stopServices() { shutdownServices(); }

}  // namespace bench
