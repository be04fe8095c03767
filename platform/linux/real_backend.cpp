// The game's real services on Linux: SDL for the window, input, display,
// sound and boxes; POSIX for time, programs and the process.
#include "platform/backend.h"

#include "platform/linux/mode_guard.h"
#include "platform/linux/zenity_box.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/signals.h"
#include "platform/sdl/display.h"
#include "platform/sdl/sdl_services.h"

namespace platform {

Backend realBackend() {
  // The desktop gets its display mode back however the game ends: at exit
  // the window leaves full screen; a signal that asks the game to end closes
  // an open box and ends the game loop, and when the game is stuck past the
  // deadline the guard gives the mode back before the process ends; a
  // crash, or a death no handler sees, leaves it to the guard outside the
  // process. (SDL leaves signals that already have a handler alone.)
  watchEndSignals(
      [] {
        askGameToEnd();
        closeZenityBox();
      },
      restoreThroughGuard);
  watchCrashSignals(restoreThroughGuard);
  ModeWatch modes;
  modes.switched = guardDesktopMode;
  modes.restored = releaseDesktopModeGuard;
  watchModeSwitches(modes);
  Backend b;
  b.clock = &systemClock();
  b.keyboard = &sdlKeyboard();
  b.mouse = &sdlMouse();
  b.window = &sdlGameWindow();
  b.soundDevice = &sdlSoundDevice();
  b.midiLibrary = &sdlMidiLibrary();
  b.messageBox = &sdlMessageBox();
  b.shell = &posixShell();
  b.openDisplay = openSdlDisplay;
  b.exitProcess = endProcess;
  return b;
}

}  // namespace platform
