// The SDL backend's services, for the service tables that use them. No SDL
// types here; sdl_internal.h has what the SDL files share among themselves.
#pragma once

namespace platform {

class Keyboard;
class Mouse;
class Window;
class SoundDevice;
class MidiLibrary;
class MessageBoxService;

Keyboard& sdlKeyboard();
Mouse& sdlMouse();
Window& sdlGameWindow();
SoundDevice& sdlSoundDevice();
MidiLibrary& sdlMidiLibrary();
MessageBoxService& sdlMessageBox();

// Asks the game to end as its window's close button does: the next poll of
// the window's events says Destroy. Only sets a flag, so a signal handler
// may call it.
void askGameToEnd();
// Told when full screen switches an X11 display away from the desktop's own
// mode (with that mode), and when the desktop has it back at exit.
struct ModeWatch {
  void (*switched)(int width, int height, int rate) = nullptr;
  void (*restored)() = nullptr;
};
void watchModeSwitches(ModeWatch watch);

}  // namespace platform
