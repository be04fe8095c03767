// One running copy per session: a named mutex. Windows keeps it while any
// handle to it is open and drops it when the holding process ends; handles
// are not inherited, so a started program does not keep it.
#include "platform/instance_lock.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace platform {

std::string InstanceLock::lockPath(const std::string& name) {
  // Backslashes separate namespaces in object names; none may come from name.
  std::string object = "Local\\";
  for (char c : name) object += c == '\\' ? '_' : c;
  return object;
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::claim(const std::string& name) {
  release();
  HANDLE mutex = CreateMutexW(nullptr, FALSE, win32::widen(lockPath(name)).c_str());
  if (!mutex) return GetLastError() == ERROR_ACCESS_DENIED;  // made by another user's copy
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return true;
  }
  handle_ = reinterpret_cast<intptr_t>(mutex);
  return false;
}

void InstanceLock::release() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

}  // namespace platform
