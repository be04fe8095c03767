// The Windows backend's services, for the service tables that use them.
#pragma once

namespace platform {

class Clock;
class Shell;
class MessageBoxService;
class ToolDialogs;

Clock& win32Clock();
Shell& win32Shell();
MessageBoxService& win32MessageBox();
ToolDialogs& win32ToolDialogs();
// std::exit(code).
[[noreturn]] void endProcess(int code);

}  // namespace platform
