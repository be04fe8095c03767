// Starting programs and opening addresses through the Windows shell.
#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/windows/wide_text.h"
#include "platform/windows/win32_services.h"

namespace platform {
namespace {

// ShellExecuteW reports success with a value above 32.
bool shellOpen(const std::string& target) {
  // The shell may hand the address on through COM; once per thread is enough.
  static thread_local const HRESULT com =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  (void)com;
  const std::wstring wide = win32::widen(target);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

class WindowsShell : public Shell {
 public:
  // The path is given to the shell with Windows' own separators.
  bool startProgram(const std::string& path) override {
    std::string program = path;
    std::replace(program.begin(), program.end(), '/', '\\');
    return shellOpen(program);
  }
  bool openAddress(const std::string& address) override { return shellOpen(address); }
};

}  // namespace

Shell& win32Shell() {
  static WindowsShell s;
  return s;
}

}  // namespace platform
