// The tool's real services on Windows: its dialog and boxes, time, programs
// and the process, all from Windows itself. No SDL: the tool has no game
// window.
#include "platform/backend.h"
#include "platform/windows/win32_services.h"

namespace platform {

Backend realToolBackend() {
  Backend b;
  b.clock = &win32Clock();
  b.shell = &win32Shell();
  b.toolDialogs = &win32ToolDialogs();
  b.exitProcess = endProcess;
  return b;
}

}  // namespace platform
