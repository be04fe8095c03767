// The game's real services on Windows: SDL for the window, input, display
// and sound; Windows itself for time, programs, boxes and the process.
#include "platform/backend.h"

#include "platform/sdl/display.h"
#include "platform/sdl/sdl_services.h"
#include "platform/windows/win32_services.h"

namespace platform {

Backend realBackend() {
  Backend b;
  b.clock = &win32Clock();
  b.keyboard = &sdlKeyboard();
  b.mouse = &sdlMouse();
  b.window = &sdlGameWindow();
  b.soundDevice = &sdlSoundDevice();
  b.midiLibrary = &sdlMidiLibrary();
  b.messageBox = &win32MessageBox();
  b.shell = &win32Shell();
  b.openDisplay = openSdlDisplay;
  b.exitProcess = endProcess;
  return b;
}

}  // namespace platform
