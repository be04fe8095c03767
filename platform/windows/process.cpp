#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/windows/wide_text.h"

#include "platform/windows/win32_services.h"

namespace platform {

void endProcess(int code) { std::exit(code); }

// The narrow argv holds the names in the system's code page, which cannot
// spell every file name; the wide command line can.
std::vector<std::string> programArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace platform
