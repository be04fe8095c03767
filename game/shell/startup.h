// Program entry of the game: configuration, name check, window, services,
// message loop and shutdown.
#pragma once

extern int quitRequested;

// Runs the whole program; returns the exit code of a normal end (0). Start-up
// failures end the process through platform::exitProcess(-1).
int runGame();
// Deletes the services in shutdown order (input, sound, graphics, frame
// timer), empties the object registry and frees the music. Used at the end of
// the program and by every other runner of the game (the replay checker).
void shutdownServices();
// The six picture sheets into their slots, in start-up order; a sheet that
// does not load shows its box and ends start-up.
void loadTextureSheets();
// Window-procedure handling of one pumped event.
void handleWindowEvent(int event);

// The box that reports a non-zero Graphics::init code.
struct StartupMessage {
  const char* text;
  const char* caption;
};
StartupMessage graphicsFailureMessage(int code);
