// Headless services over the built game folder, made as start-up makes them,
// for tests that run frames of the real game.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/object_registry.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/services.h"
#include "game/shell/startup.h"
#include "platform/headless/backend.h"
#include "platform/headless/clock.h"
#include "platform/window.h"

inline std::filesystem::path builtGameFolder() {
  const char* dir = std::getenv("VX_GAME_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

inline DisplaySettings windowedSettings() {
  DisplaySettings s;
  s.fullScreen = 0;
  return s;
}

// Services up and Game::init run in the given working folder (the built game
// folder unless told); the game is in its logo scene.
inline void startHeadlessGame(DisplaySettings settings = windowedSettings(),
                              const std::filesystem::path& folder = builtGameFolder()) {
  platform::useHeadless();
  ServiceOptions options;
  options.folder = folder.string();
  options.display = settings;
  startServices(options);
}

inline void stopHeadlessGame() { shutdownServices(); }

// One frame at the given pace of the wall clock.
inline int runFrame(double ms = 1000.0 / 60.0) {
  platform::headlessClock().advance(ms);
  return game.frame();
}
