/*
 * Finds the folder the program runs from and builds paths by joining folder and name, taking
 * relative names from the working directory.
 */
#include "platform/paths.h"

#include <unistd.h>

#include "platform/files.h"

namespace platform {

std::string programFolder() {
  // The kernel's link to the program's file; its target is absolute.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts a long target off without an error, so a completely filled buffer may hold
    // only part of it; the buffer then doubles, 256 to 512, and the link is read again.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return {};
  // For "/game" the slash is at 0 and the substring would be empty.
  return slash == 0 ? "/" : buffer.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string programPath(const std::string& folder, const std::string& baseName) {
  return joinPath(folder, baseName);
}

std::string absolutePath(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  return joinPath(workingDirectory(), name);
}

std::string folderForOpenedFile() { return workingDirectory(); }

bool enterFolder(const std::string& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

}  // namespace platform
