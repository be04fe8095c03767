// The headless service table: every service scripted and recording.
#include "platform/backend.h"

#include "platform/clock.h"
#include "platform/headless/display.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/midi_library.h"
#include "platform/mouse.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "platform/sound_device.h"
#include "platform/tool_dialogs.h"
#include "platform/window.h"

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
