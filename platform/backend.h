// The table of services a program runs on, installed once at start: the
// real one of this build's platform for the programs, the headless one for
// the tests and the replay checker. Every service accessor (clock(),
// window(), ...) answers from the installed table.
#pragma once
#include <memory>

namespace platform {

class Clock;
class Keyboard;
class Mouse;
class Window;
class SoundDevice;
class MidiLibrary;
class MessageBoxService;
class Shell;
class ToolDialogs;
class Presenter;
struct DisplayRequest;

struct Backend {
  Clock* clock = nullptr;
  Keyboard* keyboard = nullptr;
  Mouse* mouse = nullptr;
  Window* window = nullptr;
  SoundDevice* soundDevice = nullptr;
  MidiLibrary* midiLibrary = nullptr;
  MessageBoxService* messageBox = nullptr;
  Shell* shell = nullptr;
  ToolDialogs* toolDialogs = nullptr;
  // The codes of openDisplay; the presenter is set on success.
  int (*openDisplay)(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter) = nullptr;
  // Ends the process (or, headless, throws ProcessExit); must not return.
  void (*exitProcess)(int code) = nullptr;
};

// Makes backend the table every accessor answers from. A service the
// table leaves out is not part of the program: using it stops the program
// with a message saying which.
void install(const Backend& backend);

// The real services of this build's platform (VX_PLATFORM): for the game,
// and for the tool, which runs on its dialogs rather than a game window.
Backend realBackend();
Backend realToolBackend();

}  // namespace platform
