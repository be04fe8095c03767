// The tool's real services on Linux: GTK for its dialog and boxes, POSIX
// for time, programs and the process. No SDL: the tool has no game window.
#include "platform/backend.h"
#include "platform/gtk/tool_dialogs.h"
#include "platform/posix/posix_services.h"

namespace platform {

Backend realToolBackend() {
  Backend b;
  b.clock = &systemClock();
  b.shell = &posixShell();
  b.toolDialogs = &gtkToolDialogs();
  b.exitProcess = endProcess;
  return b;
}

}  // namespace platform
