// Starting and stopping the game's services (window, frame timer, display
// device, input, sound, the game core), the same way for every runner of the
// game: the program, the replay checker, the tests, the fuzz target and the
// benchmarks. The platform's service table is installed before this.
#pragma once
#include <string>

#include "game/graphics/display_settings.h"

struct ServiceOptions {
  // Entered as the working folder first, when not empty: the game's files
  // (data/, replay/, ranking.dat) are named from there.
  std::string folder;
  // The window's size and the display device's settings.
  DisplaySettings display;
  // Claimed right after the frame timer is made; held by another process
  // ends the start there.
  const char* instanceName = nullptr;
  // Makes replay/ in the working folder.
  bool makeReplayFolder = false;
  // Without a window there is no display device and no sound either: only
  // the frame timer and the input (without the mouse) start.
  bool window = true;
  bool useMouse = true;
  // Every draw accepted and nothing written to the back buffer.
  bool discardPixels = false;
  // Game::init: the picture sheets, the sounds, the music and the core.
  bool initGame = true;
  // Sound effects muted and the music switched off once the game is set up.
  bool silent = false;
};

// The step at which a start stopped; None when every service is up.
enum class ServiceStep { None, Folder, Instance, Display, Input, Sound };

struct ServicesStarted {
  ServiceStep failed = ServiceStep::None;
  int displayCode = 0;  // Graphics::init's code when the display failed
  explicit operator bool() const { return failed == ServiceStep::None; }
};

// Starts the services in start-up order and stops at the first that fails,
// leaving the ones already made for shutdownServices. A failing Game::init
// shows its box and ends the process as it does in the game.
ServicesStarted startServices(const ServiceOptions& options);

// Deletes the services in shutdown order (input, sound, graphics, frame
// timer), empties the object registry and frees the music. Used at the end of
// the program and by every other runner of the game.
void shutdownServices();
