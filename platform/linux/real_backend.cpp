// The game's real services on Linux: SDL for the window, input, display,
// sound and boxes; POSIX for time, programs and the process.
#include "platform/backend.h"

#include "platform/posix/posix_services.h"
#include "platform/sdl/display.h"
#include "platform/sdl/sdl_services.h"

namespace platform {

Backend realBackend() {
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
