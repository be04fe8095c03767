// The web backend's service table: the canvas display and the WebAudio
// sound device; the clock, keyboard, mouse, window and boxes are the
// headless ones, since a replay is its own input and the page moves the
// clock one frame for each frame it runs. No music, no tool.
#include "platform/backend.h"

#include "platform/headless/clock.h"
#include "platform/headless/keyboard.h"
#include "platform/headless/message_box.h"
#include "platform/headless/midi_library.h"
#include "platform/headless/mouse.h"
#include "platform/headless/shell.h"
#include "platform/headless/window.h"
#include "platform/platform.h"
#include "platform/web/web_services.h"

namespace platform {
namespace {
// A failed start of the game reaches the page as an exception, not an exit.
[[noreturn]] void throwExit(int code) { throw ProcessExit{code}; }
}  // namespace

Backend realBackend() {
  Backend b;
  b.clock = &headlessClock();
  b.keyboard = &headlessKeyboard();
  b.mouse = &headlessMouse();
  b.window = &headlessWindow();
  b.soundDevice = &webSoundDevice();
  b.midiLibrary = &headlessMidiLibrary();
  b.messageBox = &headlessMessageBox();
  b.shell = &headlessShell();
  b.openDisplay = openCanvasDisplay;
  b.exitProcess = throwExit;
  return b;
}

}  // namespace platform
