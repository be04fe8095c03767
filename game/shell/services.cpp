/*
 * Builds the services into shared global pointers, passing the window's handle on to the timer,
 * display, input and sound. A failed step returns early and leaves the pointers set so far.
 * shutdownServices can take such a partial set, since deleting a null pointer does nothing.
 */
#include "game/shell/services.h"

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/object_registry.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/render_device.h"
#include "platform/window.h"

namespace {
constexpr const char* kWindowTitle = "Tomvela";
}  // namespace

ServicesStarted startServices(const ServiceOptions& options) {
  ServicesStarted started;
  // Returns a copy of started, so displayCode has to be filled in before the call.
  auto stop = [&](ServiceStep step) {
    started.failed = step;
    return started;
  };
  if (!options.folder.empty() && !platform::enterFolder(options.folder))
    return stop(ServiceStep::Folder);

  void* handle = nullptr;
  if (options.window) {
    platform::Window& window = platform::window();
    const DisplaySettings& d = options.display;
    window.create(kWindowTitle, d.width, d.height, d.fullScreen != 0);
    handle = window.handle();
  }

  frameTimer = new FrameTimer(handle);
  // Checked before the replay folder and the display, so a refused second copy makes neither,
  // though its window already exists.
  if (options.instanceName && frameTimer->claimSingleInstance(options.instanceName))
    return stop(ServiceStep::Instance);
  if (options.makeReplayFolder)
    platform::makeFolder(platform::joinPath(platform::workingDirectory(), "replay"));

  if (options.window) {
    graphics = new Graphics;
    // The pointer is stored before init runs, so a display that fails here can still be deleted by
    // shutdownServices.
    if (int code = graphics->init(handle, options.display); code != 0) {
      started.displayCode = code;
      return stop(ServiceStep::Display);
    }
    if (options.discardPixels) graphics->device->setDiscardPixels(true);
  }

  input = new Input;
  if (options.window) soundSystem = new SoundSystem;
  if (input->init(handle, nullptr, options.useMouse ? 1 : 0) != 0) return stop(ServiceStep::Input);
  if (soundSystem && soundSystem->init(handle) != 0) return stop(ServiceStep::Sound);

  if (options.initGame) game.init();
  // Without a window soundSystem is null and skipped, while musicPlayer is a global object.
  if (options.silent) {
    if (soundSystem) soundSystem->muted = 1;
    musicPlayer.disabled = 1;
  }
  return started;
}

void shutdownServices() {
  delete input;
  // Nulled after the delete because handleWindowEvent tests this pointer before writing to it.
  input = nullptr;
  delete soundSystem;
  soundSystem = nullptr;
  delete graphics;
  graphics = nullptr;
  delete frameTimer;
  frameTimer = nullptr;

  // Every object still on the field is deleted exactly once.
  clearObjectRegistry();
  // The music library may be torn down before the game core at exit, so the
  // music is freed now; the core's destructor then finds nothing open.
  musicPlayer.close();
}
