// A guard for the desktop's display mode on X11, outside the game's process:
// a small shell started when the game switches the mode, waiting on a pipe.
// When the game ends cleanly it is told so and just ends; when the game dies
// without giving the mode back (a crash, SIGKILL), the pipe closes and the
// guard sets the desktop's mode again with xrandr.
#pragma once

namespace platform {

// Starts the guard for a desktop of width x height at rate Hz (once; later
// calls change nothing).
void guardDesktopMode(int width, int height, int rate);
// The mode is back: the guard ends without doing anything.
void releaseDesktopModeGuard();
// From a crash handler (only async-signal-safe calls): the guard restores the
// mode now; returns when it has, or after about two seconds.
void restoreThroughGuard();

}  // namespace platform
