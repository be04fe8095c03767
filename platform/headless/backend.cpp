// The headless service table: every service scripted and recording.
#include "platform/headless/backend.h"

#include "platform/headless/clock.h"
#include "platform/headless/display.h"
#include "platform/headless/keyboard.h"
#include "platform/headless/message_box.h"
#include "platform/headless/midi_library.h"
#include "platform/headless/mouse.h"
#include "platform/headless/shell.h"
#include "platform/headless/sound_device.h"
#include "platform/headless/tool_dialogs.h"
#include "platform/headless/window.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Thrown so a test sees the exit code of a start-up failure.
[[noreturn]] void throwExit(int code) { throw ProcessExit{code}; }

}  // namespace

Backend headlessBackend() {
  Backend b;
  b.clock = &headlessClock();
  b.keyboard = &headlessKeyboard();
  b.mouse = &headlessMouse();
  b.window = &headlessWindow();
  b.soundDevice = &headlessSoundDevice();
  b.midiLibrary = &headlessMidiLibrary();
  b.messageBox = &headlessMessageBox();
  b.shell = &headlessShell();
  b.toolDialogs = &headlessToolDialogs();
  b.openDisplay = openHeadlessDisplay;
  b.exitProcess = throwExit;
  return b;
}

void useHeadless() { install(headlessBackend()); }

}  // namespace platform
