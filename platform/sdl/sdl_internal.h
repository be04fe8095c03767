// SDL pieces shared by the SDL backend's files; included only inside platform/sdl/.
#pragma once
#include <SDL.h>

namespace platform {

// The game window, or null before it is created (or when headless).
SDL_Window* sdlWindow();

// While a message box is up the game window steps aside, so the box is in
// sight: out of full screen (the desktop gets its own mode back), else hidden.
// It comes back, as it was, when the game next polls its window events; a
// box that ends the game therefore never brings it back.
void putGameWindowAside();
void bringGameWindowBack();

// The display calls it after switching the mode for full screen.
void noteModeSwitch(const SDL_DisplayMode& desktop, const SDL_DisplayMode& chosen);

// Starts SDL's video subsystem on first call; false when it cannot start
// (no display). Later calls return the first result.
bool initSdlVideo();

// Starts recording key presses of the game's keys; safe to call repeatedly.
void watchKeys();

// Marks that a frame has been shown (the display calls it on every present).
void noteFramePresented();
// Waits until the first frame has been shown, or for at most timeoutMs;
// true when it has been.
bool waitFirstFramePresented(int timeoutMs);

}  // namespace platform
