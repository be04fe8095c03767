// Program entry of the game: configuration, name check, window, services,
// message loop and shutdown.
#pragma once
#include <string>

#include "game/shell/services.h"

extern int quitRequested;

// Runs the whole program; returns the exit code of a normal end (0). Start-up
// failures end the process through platform::exitProcess(-1).
int runGame();
// The six picture sheets into their slots, in start-up order; a sheet that
// does not load shows its box and ends start-up.
void loadTextureSheets();
// What one pumped window event does: close ends the loop, focus gained and
// lost switch the input on and off.
void handleWindowEvent(int event);

// The box that reports a non-zero Graphics::init code.
struct StartupMessage {
  const char* text;
  const char* caption;
};
StartupMessage graphicsFailureMessage(int code);
// The same failure in plain English for stderr.
std::string displayFailureInPlainWords(int code);
