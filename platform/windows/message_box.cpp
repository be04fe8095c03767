// The game's message boxes on Windows, owned by the game window when asked.
#include "platform/message_box.h"

#include <SDL_syswm.h>

#include "platform/sdl/sdl_internal.h"
#include "platform/windows/boxes.h"
#include "platform/windows/win32_services.h"

namespace platform {
namespace {

// Null when there is no game window or SDL cannot describe it; the box then opens without an
// owner.
HWND gameWindowHandle() {
  SDL_Window* window = sdlWindow();
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) ? info.info.win.window : nullptr;
}

class WindowsMessageBox : public MessageBoxService {
 public:
  BoxAnswer show(const std::string& text, const std::string& caption, BoxButtons buttons,
                 void* owner) override {
    // Only whether owner is null counts; its value is never used as a handle.
    return win32::showBox(owner ? gameWindowHandle() : nullptr, text, caption, buttons);
  }
};

}  // namespace

MessageBoxService& win32MessageBox() {
  static WindowsMessageBox box;
  return box;
}

}  // namespace platform
