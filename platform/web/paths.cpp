// Paths of the web build: the folders of emscripten's file system. The
// program's folder is where the page writes the game's data (/game), or,
// under node, the folder of the program's script, whose files node reads.
#include "platform/paths.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string programFolder() {
  char* folder = reinterpret_cast<char*>(EM_ASM_INT({
    return allocateUTF8(ENVIRONMENT_IS_NODE ? scriptDirectory : "/game/");
  }));
  if (!folder) return {};
  std::string path = folder;
  std::free(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string programPath(const std::string& folder, const std::string& baseName) {
  return joinPath(folder, baseName);
}

bool enterFolder(const std::string& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

}  // namespace platform
