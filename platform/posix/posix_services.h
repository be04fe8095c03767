// The POSIX backend's services, for the service tables that use them.
#pragma once

namespace platform {

class Clock;
class Shell;

Clock& systemClock();
Shell& posixShell();
// std::exit(code).
[[noreturn]] void endProcess(int code);

}  // namespace platform
