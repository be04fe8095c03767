// Program entry of the game: configuration, name check, window, services,
// message loop and shutdown.
#pragma once
#include <string>

#include <string>
#include <vector>

#include "game/shell/services.h"

extern int quitRequested;

// Runs the whole program with its command line (the arguments after the
// program's name); returns the exit code of a normal end (0). Start-up
// failures and refused arguments end the process through
// platform::exitProcess(-1).
int runGame(const std::vector<std::string>& arguments = {});
// True when the game was started without a registered name to watch a
// replay: watching records nothing, but a play of the player's own first
// gets a name, as a start without a replay does.
bool nameMissing();
// No name registered: asks for one and starts the tool instead of the game.
[[noreturn]] void runRegistration();
// The six picture sheets into their slots, in start-up order; a sheet that
// does not load shows its box and ends start-up.
void loadTextureSheets();
// What one pumped window event does: close ends the loop, focus gained and
// lost switch the input on and off, a dropped file is a replay to watch.
void handleWindowEvent(int event);

// The box that reports a non-zero Graphics::init code.
struct StartupMessage {
  const char* text;
  const char* caption;
};
StartupMessage graphicsFailureMessage(int code);
// The same failure in plain English for stderr.
std::string displayFailureInPlainWords(int code);
