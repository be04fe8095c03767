// The game's services for a benchmark program, on the real platform (window,
// display, sound, the game core) as start-up makes them, and their shutdown.
// The same benchmarks build against older trees (bench/run --against), which
// started the services one by one.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/audio/sound_system.h"
#include "game/graphics/display_settings.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/startup.h"
#include "platform/window.h"
#if __has_include("platform/backend.h")
#include "platform/backend.h"
#define VX_BENCH_BACKEND_TABLE 1
#endif
#if __has_include("game/shell/services.h")
#include "game/shell/services.h"
#define VX_BENCH_START_SERVICES 1
#endif

namespace bench {

// The real service table, where the tree has one.
inline void installRealPlatform() {
#ifdef VX_BENCH_BACKEND_TABLE
  platform::install(platform::realBackend());
#endif
}

// Every service up in folder, the game core initialised; false (with a
// message) when something did not start.
inline bool startRealGame(const std::string& folder, const DisplaySettings& settings) {
  installRealPlatform();
#ifdef VX_BENCH_START_SERVICES
  ServiceOptions options;
  options.folder = folder;
  options.display = settings;
  if (!startServices(options)) {
    std::fprintf(stderr, "the services did not start (display? try SDL_AUDIODRIVER=dummy)\n");
    return false;
  }
  return true;
#else
  std::filesystem::current_path(folder);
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
  game.init();
  return true;
#endif
}

inline void stopServices() { shutdownServices(); }

}  // namespace bench
