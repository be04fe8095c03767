// Names of files and folders as Windows spells them: backslashes between
// the parts, programs in their .exe files, wide characters at every call.
#include "platform/paths.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/windows/wide_text.h"

namespace platform {

std::string programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  // A drive's root keeps its separator ("C:\").
  return win32::narrow(path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash));
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

std::string programPath(const std::string& folder, const std::string& baseName) {
  return joinPath(folder, baseName + ".exe");
}

std::string absolutePath(const std::string& name) {
  if (name.empty()) return name;
  const std::wstring wide = win32::widen(name);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return name;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return name;
  full.resize(written);
  return win32::narrow(full);
}

std::string folderForOpenedFile() {
  const std::string folder = programFolder();
  return folder.empty() ? workingDirectory() : folder;
}

bool enterFolder(const std::string& folder) {
  return !folder.empty() && SetCurrentDirectoryW(win32::widen(folder).c_str());
}

}  // namespace platform
