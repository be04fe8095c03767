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

}  // namespace platform
