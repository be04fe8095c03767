// The installed service table and the accessors that answer from it.
#include "platform/backend.h"
#include "platform/common/display_mode.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/midi_library.h"
#include "platform/mouse.h"
#include "platform/platform.h"
#include "platform/render_device.h"
#include "platform/shell.h"
#include "platform/sound_device.h"
#include "platform/tool_dialogs.h"
#include "platform/window.h"

namespace platform {
namespace {

// Starts with every entry null, so an accessor called before install stops the program in
// required.
Backend installed;

// A program that asks for a service its table leaves out is built wrong;
// say which service, rather than crash somewhere later.
template <typename Service>
Service& required(Service* service, const char* name) {
  if (!service) {
    std::fprintf(stderr, "platform: no %s service installed in this program\n", name);
    std::abort();
  }
  return *service;
}

}  // namespace

// Copies the pointers, not the services, so the service objects must outlive their use. A later
// install replaces the whole table, and an entry it leaves null does not keep its earlier value.
void install(const Backend& backend) { installed = backend; }

// The table is read at each call, so a reference kept across another install still names the old
// service.
Clock& clock() { return required(installed.clock, "clock"); }
Keyboard& keyboard() { return required(installed.keyboard, "keyboard"); }
Mouse& mouse() { return required(installed.mouse, "mouse"); }
Window& window() { return required(installed.window, "window"); }
SoundDevice& soundDevice() { return required(installed.soundDevice, "sound"); }
MidiLibrary& midiLibrary() { return required(installed.midiLibrary, "music"); }
MessageBoxService& messageBox() { return required(installed.messageBox, "message box"); }
Shell& shell() { return required(installed.shell, "shell"); }
ToolDialogs& toolDialogs() { return required(installed.toolDialogs, "dialog"); }

int openDisplay(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter) {
  // Both outputs are cleared before opening, so a failure cannot leave an earlier presenter or
  // reason behind.
  presenter.reset();
  setDisplayFailureReason("");
  if (!installed.openDisplay) {
    std::fprintf(stderr, "platform: no display service installed in this program\n");
    std::abort();
  }
  return installed.openDisplay(request, presenter);
}

void exitProcess(int code) {
  // If the entry is null or its function returns, std::exit still ends the process; an exception
  // thrown by it passes through and skips that.
  if (installed.exitProcess) installed.exitProcess(code);
  std::exit(code);
}

}  // namespace platform
