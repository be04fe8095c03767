/*
 * Asks the player something in a modal box and returns the answer, trying one way after another.
 * With a display present, the game window steps aside first, then zenity is tried outside Windows,
 * then SDL's own box. When no box can be shown, the text goes to stderr and a preset answer is
 * returned. The window is not brought back here; the next poll of its events does that.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include "platform/linux/zenity_box.h"
#endif
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_services.h"

namespace platform {
namespace {

// A variable that is set but empty counts as missing.
bool hasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(variable); value && *value) return true;
  return false;
}

class SdlMessageBox : public MessageBoxService {
 public:
  BoxAnswer show(const std::string& text, const std::string& caption, BoxButtons buttons,
                 void* owner) override {
    // Returned when nobody could be asked, so an unseen yes/no question counts as Yes.
    BoxAnswer fallback = buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    if (!hasDisplay()) return toStandardError(text, caption, fallback);
    putGameWindowAside();
    // SDL's own box on X11 draws with the X core fonts, which cannot show
    // Japanese: the desktop's dialog program comes first.
#ifndef _WIN32
    if (std::optional<BoxAnswer> answer = showZenityBox(text, caption, buttons)) return *answer;
#endif
    if (!initSdlVideo()) return toStandardError(text, caption, fallback);

    // Button 0 answers Return, button 1 answers Escape.
    SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "はい"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "いいえ"}};
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // owner only tells whether the box gets a parent; the pointer itself is never used.
    box.window = owner ? sdlWindow() : nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    if (buttons == BoxButtons::YesNo) {
      box.numbuttons = 2;
      box.buttons = yesNoButtons;
    } else {
      box.numbuttons = 1;
      box.buttons = okButtons;
    }
    int pressed = -1;
    // A box that fails to show gives Yes, while one closed unanswered leaves pressed at -1 and
    // gives No.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return toStandardError(text, caption, fallback);
    if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    // Closing the box without a button counts as the Escape answer.
    return pressed == 0 ? BoxAnswer::Yes : BoxAnswer::No;
  }

 private:
  static BoxAnswer toStandardError(const std::string& text, const std::string& caption,
                                   BoxAnswer answer) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return answer;
  }
};

}  // namespace

MessageBoxService& sdlMessageBox() {
  static SdlMessageBox instance;
  return instance;
}

}  // namespace platform
